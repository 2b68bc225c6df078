#pragma once

#include <QSize>
#include <QString>
#include <array>

#include "core/rom/phone_model.h"

namespace lanyue {

// What the windows know of one phone model: the catalogue entry with its window caption and
// size, and the ways its window differs from the others, as flags.
struct ModelFacts {
    const PhoneModel* model = nullptr;
    QString caption;
    QSize size;
    bool redmi = false;  // 红米: its window stays in view while a package downloads
    bool emptiesDatesOnTabChange = false;
    bool shrinksAfterFiveSeconds = false;
};

// The six models in main-window order, the index of MainWindow::modelChosen.
[[nodiscard]] const std::array<ModelFacts, 6>& AllModelFacts();
[[nodiscard]] const ModelFacts& FactsOf(const PhoneModel& model);

}  // namespace lanyue
