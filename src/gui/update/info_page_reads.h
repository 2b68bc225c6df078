#pragma once

#include <QObject>
#include <functional>
#include <string>

namespace lanyue {

// Reads the update page text beside the UI thread and gives it to `deliver` on `receiver`'s
// thread; nothing arrives once `receiver` has gone. The caller stores it where it belongs.
void ReadUpdatePageText(QObject* receiver, std::function<void(std::string pageText)> deliver);

}  // namespace lanyue
