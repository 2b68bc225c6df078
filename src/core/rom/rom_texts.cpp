/*
 * Converts the catalogue's UTF-8 texts to the encoding of the page text they are searched in.
 * MakeTexts does this for one model, and TextsOf keeps the results for the six catalogue models,
 * so that the repeated lookups while filling a channel cost no conversion.
 */
#include "core/rom/rom_texts.h"

#include "core/text/gbk.h"

namespace lanyue {
namespace {

ModelTexts MakeTexts(const PhoneModel& model) {
    static const char* const kColumns[] = {"第一列", "第二列", "第三列", "第四列"};
    // The order must match EntryField, whose values FallbackFill uses as the index into these
    // keys.
    static const char* const kFields[] = {"周期和更新日期：", "线刷下载地址：", "线刷文件名：",
                                          "卡刷下载地址：", "卡刷文件名："};
    ModelTexts t;
    for (int c = 0; c < 2; ++c) {
        auto channel = static_cast<RomChannel>(c);
        t.titleMarker[c] = Gbk(model.titleMarker[c]);
        std::string fileEnd = channel == RomChannel::Stable ? model.stableFileKeyEnd : "--";
        for (int column = 0; column < 4; ++column) {
            for (int f = 0; f < 5; ++f) {
                std::string key =
                    model.keyPrefix + ChannelOf(channel).keyLetter + kColumns[column] + kFields[f];
                // Field 0 is the version, which ends at "--" in both channels. For mi1 the stable
                // addresses and file names end at "-" instead.
                t.keys[c][column][f] = {Gbk(key), f == 0 ? "--" : fileEnd};
            }
        }
    }
    return t;
}

}  // namespace

const std::string& DateKey() {
    static const std::string key = Gbk("发布日期：");
    return key;
}

const std::string& LatestPrefix(RomChannel channel) {
    static const std::string development = Gbk(ChannelOf(RomChannel::Development).latestPrefix);
    static const std::string stable = Gbk(ChannelOf(RomChannel::Stable).latestPrefix);
    return channel == RomChannel::Development ? development : stable;
}

const std::string& NoRomMessage() {
    static const std::string message = Gbk("抱歉，没有符合条件的ROM包下载");
    return message;
}

const ModelTexts& TextsOf(const PhoneModel& model) {
    static const auto catalogue = [] {
        std::array<ModelTexts, 6> texts;
        for (size_t i = 0; i < texts.size(); ++i) texts[i] = MakeTexts(PhoneModels()[i]);
        return texts;
    }();
    const auto& models = PhoneModels();
    // Goes by address, not content: a copy of a catalogue record takes the path below.
    if (&model >= models.data() && &model < models.data() + models.size())
        return catalogue[static_cast<size_t>(&model - models.data())];
    // A model record made elsewhere (not one of the six) is converted on each call.
    thread_local ModelTexts other;
    // The returned reference is overwritten by the next such call on the same thread, so copy the
    // texts if two outside models are needed together.
    other = MakeTexts(model);
    return other;
}

}  // namespace lanyue
