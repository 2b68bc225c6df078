/*
 * Joins each of the first six catalogue models with the window flags listed here under the same
 * id. The table is built on the first call of AllModelFacts() and then shared by its callers and
 * FactsOf().
 */
#include "gui/rom/model_facts.h"

#include <cstring>

namespace lanyue {
namespace {

struct Flags {
    const char* id;
    bool redmi;
    bool emptiesDates;
};
constexpr Flags kFlags[6] = {
    {"mi1", false, false}, {"mi2", false, false},     {"mi2a", false, false},
    {"mi3", false, true},  {"redmi-cm", true, false}, {"redmi-cu", true, false},
};

std::array<ModelFacts, 6> MakeFacts() {
    std::array<ModelFacts, 6> facts;
    for (size_t i = 0; i < facts.size(); ++i) {
        const PhoneModel& model = PhoneModels()[i];
        const Flags* flags = nullptr;
        for (const Flags& f : kFlags) {
            if (model.id == f.id) flags = &f;
        }
        // The address is kept as long as the table, so the catalogue entry must stay in place.
        facts[i].model = &model;
        facts[i].caption = QString::fromStdString(model.caption);
        facts[i].size = QSize(model.width, model.height);
        // An id without a row in kFlags leaves the pointer null, and both flags become false.
        facts[i].redmi = flags && flags->redmi;
        facts[i].emptiesDatesOnTabChange = flags && flags->emptiesDates;
        facts[i].shrinksAfterFiveSeconds = model.shrinksAfter5s;
    }
    return facts;
}

}  // namespace

const std::array<ModelFacts, 6>& AllModelFacts() {
    static const std::array<ModelFacts, 6> facts = MakeFacts();
    return facts;
}

const ModelFacts& FactsOf(const PhoneModel& model) {
    for (const ModelFacts& facts : AllModelFacts()) {
        if (facts.model->id == model.id) return facts;
    }
    // An unknown id gets the first model's facts.
    return AllModelFacts()[0];
}

}  // namespace lanyue
