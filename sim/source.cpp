/*
 * Settles one frame among provisions that may overlap. Token values are written front to back, so
 * a later one overwrites; the pose and each receiver's aid are searched back to front, stopping at
 * the first one found. Both ways the last provision wins. Outputs go in a second pass because
 * following the pose makes the model show outputs of its own.
 */
#include "sim/source.h"

#include <cmath>

#include "sim/tokens.h"

namespace sim {
namespace {

bool same_aid(const std::optional<NavAid>& a, const std::optional<NavAid>& b) {
    if (!a || !b) return !a && !b;
    return a->kind == b->kind && a->course_deg == b->course_deg && a->position.latitude == b->position.latitude &&
           a->position.longitude == b->position.longitude && a->elevation_ft == b->elevation_ft;
}

bool output(uint32_t id) {
    const TokenInfo* token = find_token(id);
    return token != nullptr && token->role == Role::output;
}

// Writes the tokens of one role in the provisions' order: a later one's value
// goes over an earlier one's.
void write_tokens(State& state, std::span<const Provision> provisions, bool outputs) {
    for (const Provision& p : provisions)
        for (auto [id, value] : p.tokens)
            if (output(id) == outputs && !std::isnan(value)) write_token(state, id, value);
}

} // namespace

void write_frame(State& state, Model& model, std::span<const Provision> provisions) {
    write_tokens(state, provisions, false);
    for (auto p = provisions.rbegin(); p != provisions.rend(); ++p)
        if (p->pose) {
            model.follow(*p->pose);
            break;
        }
    for (int receiver = 1; receiver <= 2; ++receiver)
        for (auto p = provisions.rbegin(); p != provisions.rend(); ++p)
            if (const auto& aid = p->aids[std::size_t(receiver - 1)]) {
                // Tunes only on a change, where no aid against no aid counts as equal.
                if (!same_aid(*aid, model.nav_aid(receiver))) model.set_nav_aid(receiver, *aid);
                break;
            }
    write_tokens(state, provisions, true);
}

} // namespace sim
