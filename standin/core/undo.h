// Undo and redo of one text control's edits, grouped as editors group them:
// characters typed one after another are one step, so are Backspaces in a
// row and Deletes in a row; a paste, a cut, a deleted selection or a moved
// caret ends the group. Portable, no Win32.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace standin {

// A control's value with its selection (code points; anchor == caret: none).
struct EditState {
  std::string value;
  size_t anchor = 0;
  size_t caret = 0;
};

enum class EditKind { Typing, Backspace, ForwardDelete, Other };

class UndoHistory {
 public:
  static constexpr size_t kMaxSteps = 100;

  // An edit from `before` to `after`. It joins the last step when both are
  // typing (or both Backspace, or both Delete) and no caret move came between.
  void Record(EditKind kind, const EditState& before, const EditState& after);
  // The caret moved (or the control lost the focus): the next edit starts a step.
  void EndGroup() { open_ = false; }

  // The state to go back (forward) to from the control's value now; none
  // when there is nothing to undo (redo). A value changed by anything but
  // the recorded edits (a script) makes the history stale: it is dropped.
  std::optional<EditState> Undo(const std::string& current);
  std::optional<EditState> Redo(const std::string& current);
  bool CanUndo(const std::string& current) const { return !done_.empty() && done_.back().after.value == current; }
  bool CanRedo(const std::string& current) const {
    return !undone_.empty() && undone_.back().before.value == current;
  }

 private:
  struct Step {
    EditKind kind;
    EditState before, after;
  };
  std::vector<Step> done_, undone_;
  bool open_ = false;
};

inline void UndoHistory::Record(EditKind kind, const EditState& before, const EditState& after) {
  undone_.clear();
  if (!done_.empty() && done_.back().after.value != before.value) done_.clear();  // changed from outside
  if (open_ && kind != EditKind::Other && !done_.empty() && done_.back().kind == kind) {
    done_.back().after = after;
    return;
  }
  done_.push_back(Step{kind, before, after});
  if (done_.size() > kMaxSteps) done_.erase(done_.begin());
  open_ = kind != EditKind::Other;
}

inline std::optional<EditState> UndoHistory::Undo(const std::string& current) {
  open_ = false;
  if (!CanUndo(current)) {
    if (!done_.empty()) {  // stale
      done_.clear();
      undone_.clear();
    }
    return std::nullopt;
  }
  undone_.push_back(std::move(done_.back()));
  done_.pop_back();
  return undone_.back().before;
}

inline std::optional<EditState> UndoHistory::Redo(const std::string& current) {
  open_ = false;
  if (!CanRedo(current)) {
    if (!undone_.empty() && undone_.back().before.value != current) undone_.clear();
    return std::nullopt;
  }
  done_.push_back(std::move(undone_.back()));
  undone_.pop_back();
  return done_.back().after;
}

}  // namespace standin
