#pragma once

#include "editor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace morvi {

// Undo and redo over whole editor states. A step is the state before and after
// one change a person made, with its name ("Taste 6 Klasse"); the window
// restores a state and refreshes itself from it.
class EditHistory {
public:
    // The state the next step starts from, without making a step: at start,
    // after a save or a programming run, and after the refresh that follows
    // an undo or redo. Neither list changes.
    void settle(const EditorState &now) { current_ = now; }
    // Ends a step at now: recorded, and the redo list emptied, only when the
    // configuration is no longer the same. Returns whether it was recorded.
    bool record(const std::string &name, const EditorState &now);

    // The state before the last step, which becomes the one to redo; none when there is nothing.
    std::optional<EditorState> undo();
    // The state after the step undone last; none when there is nothing.
    std::optional<EditorState> redo();
    // The names of the steps undo and redo would take; empty when there are none.
    std::string undoName() const { return undo_.empty() ? std::string() : undo_.back().name; }
    std::string redoName() const { return redo_.empty() ? std::string() : redo_.back().name; }
    const EditorState &current() const { return current_; }

    // Old steps are forgotten beyond this many.
    static constexpr std::size_t maxSteps = 200;

private:
    struct Step {
        std::string name;
        EditorState before;
        EditorState after;
    };
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    EditorState current_;
};

} // namespace morvi
