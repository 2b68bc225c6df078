/*
 * Turns the values of a flash into the Chinese texts shown to the user. The functions keep no
 * state and depend only on their arguments, so they can be called again whenever a value changes.
 */
#include "gui/flash/flash_texts.h"

#include <cmath>

#include "core/download/remote_size.h"
#include "core/text/strings.h"

namespace lanyue {

namespace {

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString Size(int64_t bytes) {
    return Utf8(SizeText(bytes));
}

}  // namespace

// The product name wins when there is one. Without it the first matching reason stands in: no
// permission, then another unusable state, then silence, then no model reported.
QString PhoneText(const Phone& phone) {
    const QString gap = QStringLiteral("　");
    QString what = Utf8(phone.product);
    if (what.isEmpty())
        what = phone.state == kNoPermissionsState ? QStringLiteral("无权访问（见下方说明）")
               : !phone.Usable()                  ? Utf8(phone.state)
               : phone.silent                     ? QStringLiteral("无应答")
                                                  : QStringLiteral("（没有报告机型）");
    return Utf8(phone.serial) + gap + QString::fromUtf8(ModeName(phone.mode)) + gap + what;
}

QString PackageVerdictText(const PreparedPackage& package) {
    // A refused package shows only its reason; kind, device and digest are left out.
    if (!package.verdict.Ok()) return QStringLiteral("不能刷机：") + Utf8(package.verdict.message);
    QString text =
        package.name.kind == PackageKind::Line
            ? QStringLiteral("检查通过：线刷包，适用于 %1").arg(Utf8(package.product))
        : !package.cardDevices.empty()
            ? QStringLiteral("检查通过：卡刷包，适用于 %1").arg(Utf8(JoinItems(package.cardDevices, "、")))
            : QStringLiteral("检查通过：卡刷包，机型 %1").arg(Utf8(package.name.device));
    if (!package.digestText.empty()) text += QStringLiteral("；") + Utf8(package.digestText);
    return text;
}

QString StepText(const StepProgress& progress) {
    // The description goes in last, so a percent sign followed by a digit inside it is not taken
    // for a placeholder.
    return QStringLiteral("第 %1/%2 步：%3")
        .arg(progress.index)
        .arg(progress.count)
        .arg(Utf8(progress.description));
}

QString StepFiguresText(const StepProgress& progress, double elapsedSeconds) {
    // Whole seconds, rounded down: 12.9 shows as 12.
    const QString time = QStringLiteral("用时 %1 秒").arg(static_cast<qint64>(std::floor(elapsedSeconds)));
    // Without a known total there is no amount to show.
    if (progress.bytesTotal <= 0) return time;
    return QStringLiteral("已发送 %1 / %2　").arg(Size(progress.bytesSent), Size(progress.bytesTotal)) + time;
}

QString CloseWhileRunningText(const StepProgress& progress) {
    // With a count of 0 no step has been reported yet, so the sentence names the flash as a whole
    // instead of "0/0".
    return QStringLiteral(
               "正在执行%1，这一步一旦开始就不能中断。\n\n"
               "要在这一步完成后停止刷机并关闭窗口吗？后面的步骤将不再执行，手机可能无法正常启动，"
               "需要重新刷机。")
        .arg(progress.count > 0 ? QStringLiteral("第 %1/%2 步（%3）")
                                      .arg(progress.index)
                                      .arg(progress.count)
                                      .arg(Utf8(progress.description))
                                : QStringLiteral("刷机"));
}

}  // namespace lanyue
