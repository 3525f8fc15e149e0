// Positions along one line of text, measured a step at a time: see line_widths.h.
#include "line_widths.h"

#include <algorithm>
#include <cstring>

#include "page_text.h"

namespace standin {

namespace {

// The length of the start two texts share: compared a block at a time, as
// a value typed into keeps most of itself.
size_t SharedStart(std::string_view a, std::string_view b) {
  constexpr size_t kBlock = 4096;
  const size_t most = std::min(a.size(), b.size());
  size_t at = 0;
  while (at + kBlock <= most && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0) at += kBlock;
  while (at < most && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

void LineWidths::Use(std::string_view text, const FontSpec& font) {
  const size_t shared = font == font_ ? SharedStart(text, text_) : 0;
  if (shared == text.size() && shared == text_.size()) return;
  // A mark stays when all the text before it is the same; the one after the
  // last kept mark is measured again, and so is the end.
  while (marks_.size() > 1 && marks_.back().byte > shared) marks_.pop_back();
  complete_ = false;
  text_.assign(text);
  font_ = font;
}

bool LineWidths::ExtendOnce(TextMeasurer& measurer) {
  if (complete_) return false;
  const Mark& last = marks_.back();
  size_t byte = last.byte, count = 0;
  while (count < kStep && byte < text_.size()) {
    Utf8Next(text_, byte);
    ++count;
  }
  if (count < kStep) {
    complete_ = true;
    return false;
  }
  const std::string_view step = std::string_view(text_).substr(last.byte, byte - last.byte);
  marks_.push_back(Mark{byte, last.offset + kStep, last.x + measurer.Width(step, font_)});
  complete_ = byte == text_.size();
  return true;
}

void LineWidths::ExtendPast(TextMeasurer& measurer, int x) {
  while (marks_.back().x < x && ExtendOnce(measurer)) {
  }
}

void LineWidths::ExtendTo(TextMeasurer& measurer, size_t offset) {
  while (marks_.back().offset + kStep <= offset && ExtendOnce(measurer)) {
  }
}

const LineWidths::Mark& LineWidths::MarkBefore(int x) const {
  auto after = std::upper_bound(marks_.begin(), marks_.end(), x, [](int value, const Mark& m) { return value < m.x; });
  return after == marks_.begin() ? marks_.front() : *(after - 1);
}

int LineWidths::XOf(TextMeasurer& measurer, size_t offset) {
  ExtendTo(measurer, offset);
  const Mark& mark = marks_[std::min(offset / kStep, marks_.size() - 1)];
  const std::string_view rest = std::string_view(text_).substr(mark.byte);
  return mark.x + XOfOffset(measurer, rest, font_, offset - mark.offset);
}

size_t LineWidths::OffsetAt(TextMeasurer& measurer, int x) {
  ExtendPast(measurer, x + 1);
  const Mark& mark = MarkBefore(x);
  const size_t index = size_t(&mark - marks_.data());
  const size_t end = index + 1 < marks_.size() ? marks_[index + 1].byte : text_.size();
  const std::string_view step = std::string_view(text_).substr(mark.byte, end - mark.byte);
  return mark.offset + OffsetAtX(measurer, step, font_, x - mark.x);
}

LineWidths::Slice LineWidths::Visible(TextMeasurer& measurer, int left, int right) {
  ExtendPast(measurer, right);
  const Mark& first = MarkBefore(left);
  auto last = std::lower_bound(marks_.begin(), marks_.end(), right, [](const Mark& m, int value) { return m.x < value; });
  const size_t end = last == marks_.end() ? text_.size() : std::max(last->byte, first.byte);
  return Slice{first.byte, end, first.offset, first.x};
}

}  // namespace standin
