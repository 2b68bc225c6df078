// The steps read from a downloaded package's flash script: whatever the script says, an accepted
// plan only holds steps the allow-list lets through.
#include "core/flash/flash_plan.h"
#include "core/text/strings.h"
#include "fuzz_check.h"

using namespace lanyue;
using lanyue::fuzz::Check;

namespace {

// The partitions a plan may erase without writing them again; letter case does not matter.
bool Erasable(const std::string& partition) {
    const std::string name = AsciiLower(partition);
    return name == "cache" || name == "userdata" || name == "storage";
}

}  // namespace

// Reads the input as a flash script and tests the accepted plan step by step, then its summed-up
// effects against the two modes that keep data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PlanReading reading = ReadFlashPlan(lanyue::fuzz::Text(data, size));
    // Exactly one of the two must be there: neither both nor none.
    Check(reading.plan.has_value() == reading.refusal.empty(), "a plan or a refusal, never both");
    if (!reading.plan) return 0;
    const FlashPlan& plan = *reading.plan;
    Check(!plan.product.empty() && !plan.steps.empty(), "a plan names its phone and has steps");
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        const FlashStep& step = plan.steps[i];
        if (step.kind == FlashStep::Kind::Flash || step.kind == FlashStep::Kind::Erase) {
            Check(!step.partition.empty() && step.partition[0] != '-',
                  "no partition fastboot reads as an option");
            // Blanks, quotes and characters with a meaning to a command shell may not occur in a
            // name.
            Check(step.partition.find_first_of(" \t$`;|&<>\\'\"") == std::string::npos,
                  "a plain partition name");
        }
        if (step.kind == FlashStep::Kind::Flash) {
            Check(step.image.rfind("images/", 0) == 0, "images come from images/");
            // Compares whole path parts, so images/../x fails while a name such as a..b passes.
            for (const auto& part : SplitItems(step.image, "/")) Check(part != "..", "no way out of images/");
        }
        // Erasing another partition is accepted only if a later step flashes it. The search starts
        // after the erase, so flashing system and then erasing it fails.
        if (step.kind == FlashStep::Kind::Erase && !Erasable(step.partition)) {
            bool writtenAfter = false;
            for (size_t j = i + 1; j < plan.steps.size(); ++j)
                writtenAfter |= plan.steps[j].kind == FlashStep::Kind::Flash &&
                                AsciiLower(plan.steps[j].partition) == AsciiLower(step.partition);
            Check(writtenAfter,
                  "an erased partition other than cache, userdata and storage is written again");
        }
    }
    const PlanEffects effects = EffectsOf(plan);
    Check(!DescribeEffects(effects).empty(), "the confirmation always says something");
    for (FlashMode mode : {FlashMode::KeepData, FlashMode::KeepStorage}) {
        // A non-empty answer means that the mode does not fit this plan, so it promises nothing
        // here and is skipped.
        if (!CheckModeKeepsItsWord(mode, plan).empty()) continue;
        Check(!effects.storage, "a mode that keeps storage never touches it");
        // Storage must stay untouched in both modes; userdata only in this one.
        if (mode == FlashMode::KeepData) Check(!effects.userdata, "keep-data never touches userdata");
    }
    return 0;
}
