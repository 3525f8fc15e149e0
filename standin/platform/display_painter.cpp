// Painting display items with the canvas: fills for boxes, carets and
// scroll bars, border edges in their styles, GDI text for runs, decoded
// images, list marker shapes, simple frames for controls and missing images.
#include "platform/display_painter.h"

#include <algorithm>

namespace standin {
namespace {

// Paints a display list in its order, so later items cover earlier ones. PaintDisplayList skips
// items outside the canvas clip, then passes each to Canvas::FillRect, Canvas::Text or one of the
// helpers here, which build frames and controls out of plain filled rectangles. The rectangle test
// only saves work; the exact clipping is done by the canvas. A colour with alpha 0 in a control or
// focus ring means that none was given, and a default from these constants or white is used.
constexpr Color kFrame{118, 118, 118, 255};
constexpr Color kFocusFrame{0, 95, 204, 255};
constexpr Color kButtonFace{233, 233, 237, 255};
constexpr Color kButtonHover{208, 208, 215, 255};
constexpr Color kButtonPressed{177, 177, 185, 255};
constexpr Color kTrack{241, 241, 241, 255};
constexpr Color kThumb{193, 193, 193, 255};
constexpr Color kCheck{20, 20, 20, 255};

// Right and bottom edges are exclusive, so a rectangle that merely touches the clip doesn't count.
bool Visible(const Rect& rect, const RECT& clip) {
  return !rect.Empty() && rect.x < clip.right && rect.Right() > clip.left && rect.y < clip.bottom &&
         rect.Bottom() > clip.top;
}

void Outline(Canvas& canvas, const Rect& rect, int width, Color color) {
  canvas.FillRect(rect.x, rect.y, rect.width, width, color);
  canvas.FillRect(rect.x, rect.Bottom() - width, rect.width, width, color);
  // The sides leave out the rows already covered by top and bottom, so a translucent colour isn't
  // blended twice at the corners. A 10 by 10 box with width 1 gets sides 8 high.
  canvas.FillRect(rect.x, rect.y + width, width, rect.height - 2 * width, color);
  canvas.FillRect(rect.Right() - width, rect.y + width, width, rect.height - 2 * width, color);
}

// A dotted outline: every other pixel along the four edges.
void DottedOutline(Canvas& canvas, const Rect& rect, Color color) {
  for (int x = rect.x; x < rect.Right(); x += 2) {
    canvas.FillRect(x, rect.y, 1, 1, color);
    canvas.FillRect(x, rect.Bottom() - 1, 1, 1, color);
  }
  for (int y = rect.y; y < rect.Bottom(); y += 2) {
    canvas.FillRect(rect.x, y, 1, 1, color);
    canvas.FillRect(rect.Right() - 1, y, 1, 1, color);
  }
}

// One edge of a border: solid, double (two lines a third as thick), dashed
// (dashes twice the width, gaps of the width) or dotted (squares of the
// width), along the edge's length.
void PaintBorderEdge(const DisplayItem& item, Canvas& canvas) {
  const Rect& r = item.rect;
  const bool horizontal = item.side % 2 == 0;
  const int width = std::max(1, item.lineWidth);
  switch (item.borderStyle) {
    case BorderStyle::Double: {
      int line = std::max(1, width / 3);
      if (width < 3) {
        canvas.FillRect(r.x, r.y, r.width, r.height, item.color);
      } else if (horizontal) {
        canvas.FillRect(r.x, r.y, r.width, line, item.color);
        canvas.FillRect(r.x, r.Bottom() - line, r.width, line, item.color);
      } else {
        canvas.FillRect(r.x, r.y, line, r.height, item.color);
        canvas.FillRect(r.Right() - line, r.y, line, r.height, item.color);
      }
      break;
    }
    case BorderStyle::Dashed:
    case BorderStyle::Dotted: {
      const bool dotted = item.borderStyle == BorderStyle::Dotted;
      const int on = dotted ? width : 2 * width, off = width;
      const int length = horizontal ? r.width : r.height;
      for (int at = 0; at < length; at += on + off) {
        int piece = std::min(on, length - at);
        if (horizontal) canvas.FillRect(r.x + at, r.y, piece, r.height, item.color);
        else canvas.FillRect(r.x, r.y + at, r.width, piece, item.color);
      }
      break;
    }
    default:
      canvas.FillRect(r.x, r.y, r.width, r.height, item.color);
      break;
  }
}

void PaintControl(const DisplayItem& item, Canvas& canvas) {
  const Rect& r = item.rect;
  if (item.styled) {  // a focused button has its focus ring
    if (item.focused && item.control != ControlKind::Button) Outline(canvas, r, 2, kFocusFrame);
    return;
  }
  switch (item.control) {
    case ControlKind::Button: {
      Color face = item.pressed ? kButtonPressed : item.hovered ? kButtonHover : kButtonFace;
      canvas.FillRect(r.x, r.y, r.width, r.height, item.color.a ? item.color : face);
      if (item.pressed || item.hovered) canvas.FillRect(r.x + 1, r.y + 1, r.width - 2, r.height - 2, face);
      Outline(canvas, r, 1, item.focused ? kFocusFrame : kFrame);
      break;
    }
    case ControlKind::CheckBox:
    case ControlKind::Radio:
      canvas.FillRect(r.x, r.y, r.width, r.height, Color{255, 255, 255, 255});
      Outline(canvas, r, 1, item.focused ? kFocusFrame : kFrame);
      if (item.checked) canvas.FillRect(r.x + 3, r.y + 3, r.width - 6, r.height - 6, kCheck);
      break;
    default:  // text fields, text areas, selects
      canvas.FillRect(r.x, r.y, r.width, r.height, item.color.a ? item.color : Color{255, 255, 255, 255});
      Outline(canvas, r, item.focused ? 2 : 1, item.focused ? kFocusFrame : kFrame);
      break;
  }
}

// A chevron 10 px wide and 5 high, its strokes 3 px across, centred in r.
void DropArrow(Canvas& canvas, const Rect& r, Color color) {
  const int left = r.x + (r.width - 10) / 2, top = r.y + (r.height - 5) / 2;
  for (int row = 0; row < 4; ++row) {
    canvas.FillRect(left + row, top + row, 3, 1, color);
    canvas.FillRect(left + 7 - row, top + row, 3, 1, color);
  }
  canvas.FillRect(left + 4, top + 4, 2, 1, color);
}

}  // namespace

void PaintDisplayList(const DisplayList& list, Canvas& canvas) {
  const RECT& clip = canvas.clip();
  for (const DisplayItem& item : list.items) {
    switch (item.kind) {
      case DisplayItem::Kind::FillRect:
        if (!Visible(item.rect, clip)) break;
        if (item.radius > 0) canvas.RoundRect(item.rect, item.radius, item.color);
        else canvas.FillRect(item.rect.x, item.rect.y, item.rect.width, item.rect.height, item.color);
        break;
      case DisplayItem::Kind::Underline:
      case DisplayItem::Kind::Caret:
        if (Visible(item.rect, clip)) canvas.FillRect(item.rect.x, item.rect.y, item.rect.width, item.rect.height, item.color);
        break;
      case DisplayItem::Kind::Text: {
        if (!Visible(item.rect, clip) && !(item.hasClip && Visible(item.clip, clip))) break;
        if (item.hasClip) {
          RECT within{item.clip.x, item.clip.y, item.clip.Right(), item.clip.Bottom()};
          canvas.Text(item.rect.x, item.baseline, item.text, item.font, item.color, &within);
        } else {
          canvas.Text(item.rect.x, item.baseline, item.text, item.font, item.color);
        }
        break;
      }
      case DisplayItem::Kind::Border:
        if (!Visible(item.rect, clip)) break;
        if (item.side == 4) canvas.RoundRect(item.rect, item.radius, item.color, item.lineWidth);
        else PaintBorderEdge(item, canvas);
        break;
      case DisplayItem::Kind::Image:
        if (!Visible(item.rect, clip)) break;
        if (item.image) {
          RECT within{item.clip.x, item.clip.y, item.clip.Right(), item.clip.Bottom()};
          canvas.Image(*reinterpret_cast<const DecodedImage*>(item.image), item.rect, item.hasClip ? &within : nullptr,
                       item.color.a);
        } else {
          Outline(canvas, item.rect, 1, kFrame);
        }
        break;
      case DisplayItem::Kind::Bullet:
        if (!Visible(item.rect, clip)) break;
        if (item.bullet == ListStyle::Square) canvas.FillRect(item.rect.x, item.rect.y, item.rect.width, item.rect.height, item.color);
        else canvas.Circle(item.rect, item.color, item.bullet == ListStyle::Circle);
        break;
      case DisplayItem::Kind::Control:
        if (Visible(item.rect, clip)) PaintControl(item, canvas);
        break;
      case DisplayItem::Kind::DropArrow:
        if (Visible(item.rect, clip)) DropArrow(canvas, item.rect, item.color);
        break;
      case DisplayItem::Kind::FocusRing:
        if (Visible(item.rect, clip)) DottedOutline(canvas, item.rect, item.color.a ? item.color : kCheck);
        break;
      case DisplayItem::Kind::ScrollBar:
        if (Visible(item.rect, clip)) {
          canvas.FillRect(item.rect.x, item.rect.y, item.rect.width, item.rect.height, kTrack);
          canvas.FillRect(item.thumb.x + 2, item.thumb.y, item.thumb.width - 4, item.thumb.height, kThumb);
        }
        break;
    }
  }
}

}  // namespace standin
