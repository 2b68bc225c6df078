/*
 * Pins down the phone model catalogue: which models it holds and in what order, the form of their
 * texts and paths, and the facts about each model's window. The first test checks rules that hold
 * across the catalogue, the second the differences between particular models, and the third
 * compares it row by row with a fixed table. Position matters as well as content, since the first
 * and third tests match entries by index.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <regex>

#include "core/rom/phone_model.h"

namespace lanyue {
namespace {

TEST(PhoneModels, CatalogueShape) {
    // In catalogue order: ids[i] is compared with models[i], so a new model needs its id here at
    // the same position.
    const char* const ids[] = {"mi1", "mi2", "mi2a", "mi3", "redmi-cm", "redmi-cu"};
    const auto& models = PhoneModels();
    for (size_t i = 0; i < models.size(); ++i) {
        const PhoneModel& m = models[i];
        EXPECT_EQ(m.id, ids[i]);
        // Compares addresses: the lookup must return the catalogue's own element and not a copy.
        EXPECT_EQ(FindPhoneModel(ids[i]), &m);
        // Index 0 belongs to the path ending in 1, index 1 to the one ending in 2.
        for (int c = 0; c < 2; ++c) {
            // "/list-169-1-" + model code + sub-code + "-1-" + the channel digit
            std::regex path("/list-169-1-[0-9]+-[0-9]+-1-" + std::to_string(c + 1));
            EXPECT_TRUE(std::regex_match(m.listPath[c], path)) << m.listPath[c];
        }
        const std::string& stable = m.titleMarker[1];
        EXPECT_TRUE(stable.ends_with("版 ")) << m.id << ": one blank ends every stable marker";
        EXPECT_TRUE(m.titleMarker[0].empty() || m.titleMarker[0].ends_with("V5")) << m.id;
        // The first title marker is empty exactly for models whose entries come from the info
        // page.
        EXPECT_EQ(m.titleMarker[0].empty(), m.entrySource == EntrySource::InfoPage) << m.id;

        bool redmi = m.name == "红米";
        // For 红米 the sentence opens the notice; for the others it must occur, but after some other
        // text.
        EXPECT_EQ(m.notice[0].starts_with("以上ROM 适合以下机型，请刷机前仔细核对"), redmi) << m.id;
        EXPECT_NE(m.notice[0].find("以上ROM 适合以下机型，请刷机前仔细核对"), std::string::npos) << m.id;
        // The label stands at position 0 for 红米, and for the others right after the leading
        // blanks.
        EXPECT_EQ(m.notice[1].find("适用机型："), redmi ? 0u : m.notice[1].find_first_not_of(' ')) << m.id;
    }
    EXPECT_EQ(FindPhoneModel("mi4"), nullptr);
}

TEST(PhoneModels, WhatSetsTheModelsApart) {
    // An unknown id gives nullptr, so these dereferences rely on both ids being in the catalogue.
    const PhoneModel& cm = *FindPhoneModel("redmi-cm");
    const PhoneModel& cu = *FindPhoneModel("redmi-cu");
    // Both variants share one name, so code that must tell them apart needs the id, key prefix or
    // list path.
    EXPECT_EQ(cm.name, cu.name);
    EXPECT_NE(cm.keyPrefix, cu.keyPrefix);
    EXPECT_NE(cm.listPath, cu.listPath);
    EXPECT_EQ(cu.caption, "红米手机（联通）");
    EXPECT_EQ(FindPhoneModel("mi1")->titleMarker[1], "小米手机1/1S固件更新MIUI M1稳定版 ");
    EXPECT_EQ(FindPhoneModel("mi2")->stableFileKeyEnd, "--");
    EXPECT_EQ(FindPhoneModel("mi3")->stableFileKeyEnd, "-");
    EXPECT_TRUE(FindPhoneModel("mi3")->shrinksAfter5s);
    // 小米1/1S lists its variants over three indented lines.
    const std::string& mi1 = FindPhoneModel("mi1")->notice[1];
    EXPECT_NE(mi1.find("\r\n    Plus CU、"), std::string::npos);
    EXPECT_TRUE(mi1.ends_with("\r\n    Plus C1 CDMA、小米手机青春版 MI-one"));
}

// What each model's window is: caption, size and the ways it differs, in main-window order.
TEST(PhoneModels, WindowFacts) {
    const struct {
        const char* id;
        const char* caption;
        int width;
        int height;
        bool redmi;
        bool emptiesDates;
        bool shrinks;
    } rows[] = {
        {"mi1", "小米1/小米1S", 660, 383, false, false, false},
        {"mi2", "小米2/小米2S", 668, 388, false, false, false},
        {"mi2a", "小米2A", 659, 380, false, false, false},
        {"mi3", "小米3", 661, 380, false, true, true},
        {"redmi-cm", "红米手机（移动）", 657, 378, true, false, false},
        {"redmi-cu", "红米手机（联通）", 657, 378, true, false, false},
    };
    // Fatal on a mismatch, because the loop below indexes the catalogue by the row count.
    ASSERT_EQ(std::size(rows), PhoneModels().size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        const PhoneModel& m = PhoneModels()[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(m.id, row.id);
        EXPECT_EQ(m.caption, row.caption);
        EXPECT_EQ(m.width, row.width);
        EXPECT_EQ(m.height, row.height);
        EXPECT_EQ(m.redmi, row.redmi);
        // Ties the flag to the name, so the two cannot drift apart when a model is added.
        EXPECT_EQ(m.redmi, m.name == "红米");
        EXPECT_EQ(m.emptiesDatesOnTabChange, row.emptiesDates);
        EXPECT_EQ(m.shrinksAfter5s, row.shrinks);
    }
}

}  // namespace
}  // namespace lanyue
