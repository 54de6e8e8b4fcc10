/*
 * Keeps undo and redo stacks of named before/after states, with current_ as the state the next
 * record compares against. undo and redo move a step across and set current_ from it.
 */
#include "edit_history.h"

namespace morvi {

bool EditHistory::record(const std::string &name, const EditorState &now)
{
    if (sameConfiguration(current_, now)) return false;
    undo_.push_back({name, current_, now});
    // Once there are more than 200 steps, the oldest is dropped.
    if (undo_.size() > maxSteps) undo_.erase(undo_.begin());
    redo_.clear();
    current_ = now;
    return true;
}

std::optional<EditorState> EditHistory::undo()
{
    if (undo_.empty()) return std::nullopt;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    current_ = redo_.back().before;
    return current_;
}

std::optional<EditorState> EditHistory::redo()
{
    if (redo_.empty()) return std::nullopt;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    current_ = undo_.back().after;
    return current_;
}

} // namespace morvi
