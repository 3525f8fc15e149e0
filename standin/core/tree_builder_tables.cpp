// The tree builder's table insertion modes, with foster parenting; see
// tree_builder.h.
#include "tree_builder.h"

namespace standin {

// InTableBody and InRow pass the tokens they don't handle on to this method, so the current node
// can be a section or a row as well as the table. That is why the structural start tags first
// clear the stack back to the table. Whatever no case here takes falls through to the body rules
// with foster parenting on.
void TreeBuilder::InTable(HtmlToken& token) {
  if (token.kind == Kind::Character &&
      IsHtmlOneOf(Current(), {"table", "tbody", "template", "tfoot", "thead", "tr"})) {
    pendingTableText_.clear();
    // The saved mode can be InTableBody or InRow, since those call InTable without changing mode_.
    // InTableText goes back to it when the run of text ends.
    originalMode_ = mode_;
    return Reprocess(Mode::InTableText, token);
  }
  if (token.kind == Kind::Comment) return InsertComment(token);
  if (token.kind == Kind::Doctype) return;
  if (IsStart(token, {"caption"})) {
    ClearStackBackTo({"table"});
    PushMarker();
    if (InsertElement(token)) mode_ = Mode::InCaption;
    return;
  }
  if (IsStart(token, {"colgroup"})) {
    ClearStackBackTo({"table"});
    if (InsertElement(token)) mode_ = Mode::InColumnGroup;
    return;
  }
  if (IsStart(token, {"col"})) {
    ClearStackBackTo({"table"});
    if (!InsertElement(StartTagToken("colgroup"))) return;
    return Reprocess(Mode::InColumnGroup, token);
  }
  if (IsStart(token, {"tbody", "tfoot", "thead"})) {
    ClearStackBackTo({"table"});
    if (InsertElement(token)) mode_ = Mode::InTableBody;
    return;
  }
  if (IsStart(token, {"td", "th", "tr"})) {
    ClearStackBackTo({"table"});
    // A missing level is opened and the same token tried again one mode further in. For a td
    // directly in a table, tbody is opened here, InTableBody opens tr, and InRow opens the td. If
    // the depth cap refuses the tbody, the token is dropped.
    if (!InsertElement(StartTagToken("tbody"))) return;
    return Reprocess(Mode::InTableBody, token);
  }
  if (IsStart(token, {"table"})) {
    if (!InScope("table", Scope::Table)) return;
    PopUntilTag({"table"});
    ResetInsertionMode();
    return Process(mode_, token);
  }
  if (IsEnd(token, {"table"})) {
    if (!InScope("table", Scope::Table)) return;
    PopUntilTag({"table"});
    ResetInsertionMode();
    return;
  }
  if (IsEnd(token, {"body", "caption", "col", "colgroup", "html", "tbody", "td", "tfoot", "th", "thead", "tr"}))
    return;
  if (IsStart(token, {"style", "script", "template"}) || IsEnd(token, {"template"})) return InHead(token);
  if (IsStart(token, {"input"})) {
    const std::string* type = FindAttribute(token, "type");
    // A hidden input stays inside the table. Other inputs fall through and are foster parented.
    if (type && EqualsIgnoringAsciiCase(*type, "hidden")) return InsertVoid(token);
  }
  if (IsStart(token, {"form"})) {
    if (TemplateOpen() || form_) return;
    // The form is popped as soon as it is inserted, so it never holds the table's content; form_
    // still records it, which makes a later form tag here be ignored.
    form_ = InsertElement(token, Namespace::Html, true);
    if (form_) Pop();
    return;
  }
  if (token.kind == Kind::EndOfFile) return InBody(token);
  // The flag matters only in AppropriatePlace, when the target is a table, section or row: a b tag
  // right inside a table then lands before that table in its parent. It must be off again before
  // the next row or cell is inserted, or that would be moved out too.
  fosterParenting_ = true;
  InBody(token);
  fosterParenting_ = false;
}

void TreeBuilder::InTableText(HtmlToken& token) {
  if (token.kind == Kind::Character) {
    if (token.data[0] != '\0') pendingTableText_ += token.data;
    return;
  }
  // The choice is made for the whole run, which is why the text is gathered first: one character
  // that isn't a space sends all of it, spaces included, out of the table.
  if (!IsAllSpace(pendingTableText_)) {
    // Text in a table goes before it, as if it were in the body.
    HtmlToken text;
    text.kind = Kind::Character;
    text.data = std::move(pendingTableText_);
    fosterParenting_ = true;
    InBody(text);
    fosterParenting_ = false;
  } else if (!pendingTableText_.empty()) {
    InsertCharacters(pendingTableText_);
  }
  // The string may have been moved from above, so it is cleared to a known state.
  pendingTableText_.clear();
  Reprocess(originalMode_, token);
}

void TreeBuilder::InCaption(HtmlToken& token) {
  if (IsEnd(token, {"caption", "table"}) ||
      IsStart(token, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"})) {
    if (!InScope("caption", Scope::Table)) return;
    GenerateImpliedEndTags();
    PopUntilTag({"caption"});
    ClearFormattingToMarker();
    mode_ = Mode::InTable;
    // The caption's own end tag is used up here. Other tokens, such as a tr start tag, still have
    // to act on the table.
    if (!IsEnd(token, {"caption"})) Process(Mode::InTable, token);
    return;
  }
  if (IsEnd(token, {"body", "col", "colgroup", "html", "tbody", "td", "tfoot", "th", "thead", "tr"})) return;
  InBody(token);
}

void TreeBuilder::InColumnGroup(HtmlToken& token) {
  if (IsSpaceToken(token)) return InsertCharacters(token.data);
  if (token.kind == Kind::Comment) return InsertComment(token);
  if (token.kind == Kind::Doctype) return;
  if (IsStart(token, {"html"})) return InBody(token);
  if (IsStart(token, {"col"})) return InsertVoid(token);
  if (IsEnd(token, {"colgroup"})) {
    if (!IsHtml(Current(), "colgroup")) return;
    Pop();
    mode_ = Mode::InTable;
    return;
  }
  if (IsEnd(token, {"col"})) return;
  if (IsStart(token, {"template"}) || IsEnd(token, {"template"})) return InHead(token);
  if (token.kind == Kind::EndOfFile) return InBody(token);
  if (!IsHtml(Current(), "colgroup")) {
    // Text here is dropped, all but its white space.
    if (token.kind == Kind::Character) InsertSpaceOnly(token);
    return;
  }
  // The current node is known to be the colgroup here, so one Pop closes it before the table sees
  // the token.
  Pop();
  Reprocess(Mode::InTable, token);
}

void TreeBuilder::InTableBody(HtmlToken& token) {
  if (IsStart(token, {"tr"})) {
    ClearStackBackTo({"tbody", "tfoot", "thead"});
    if (InsertElement(token)) mode_ = Mode::InRow;
    return;
  }
  if (IsStart(token, {"th", "td"})) {
    ClearStackBackTo({"tbody", "tfoot", "thead"});
    if (!InsertElement(StartTagToken("tr"))) return;
    return Reprocess(Mode::InRow, token);
  }
  if (IsEnd(token, {"tbody", "tfoot", "thead"})) {
    // With the section in table scope, ClearStackBackTo stops at a section and not at template or
    // html, so the Pop below removes the right element.
    if (!InScope(token.name, Scope::Table)) return;
    ClearStackBackTo({"tbody", "tfoot", "thead"});
    Pop();
    mode_ = Mode::InTable;
    return;
  }
  if (IsStart(token, {"caption", "col", "colgroup", "tbody", "tfoot", "thead"}) || IsEnd(token, {"table"})) {
    if (!InScope({"tbody", "thead", "tfoot"}, Scope::Table)) return;
    ClearStackBackTo({"tbody", "tfoot", "thead"});
    Pop();
    return Reprocess(Mode::InTable, token);
  }
  if (IsEnd(token, {"body", "caption", "col", "colgroup", "html", "td", "th", "tr"})) return;
  InTable(token);
}

void TreeBuilder::InRow(HtmlToken& token) {
  if (IsStart(token, {"th", "td"})) {
    ClearStackBackTo({"tr"});
    if (!InsertElement(token)) return;
    mode_ = Mode::InCell;
    // The marker keeps formatting elements opened outside the cell from being reopened in it. It
    // is pushed only once the cell exists, because closing the cell clears the list back to it.
    PushMarker();
    return;
  }
  const bool endRow = IsEnd(token, {"tr"});
  const bool leaveRow = IsStart(token, {"caption", "col", "colgroup", "tbody", "tfoot", "thead", "tr"}) ||
                        IsEnd(token, {"table", "tbody", "tfoot", "thead"});
  if (endRow || leaveRow) {
    // A section's end tag counts only if that section is open: a tfoot end tag in a tbody row
    // leaves the row open.
    if (IsEnd(token, {"tbody", "tfoot", "thead"}) && !InScope(token.name, Scope::Table)) return;
    if (!InScope("tr", Scope::Table)) return;
    ClearStackBackTo({"tr"});
    Pop();
    mode_ = Mode::InTableBody;
    if (leaveRow) Process(Mode::InTableBody, token);
    return;
  }
  if (IsEnd(token, {"body", "caption", "col", "colgroup", "html", "td", "th"})) return;
  InTable(token);
}

// Closes whichever kind of cell is open, for tokens that end a cell without naming it. A cell must
// be open, or PopUntilTag would empty the stack down to the root.
void TreeBuilder::CloseCell() {
  GenerateImpliedEndTags();
  PopUntilTag({"td", "th"});
  ClearFormattingToMarker();
  mode_ = Mode::InRow;
}

void TreeBuilder::InCell(HtmlToken& token) {
  if (IsEnd(token, {"td", "th"})) {
    if (!InScope(token.name, Scope::Table)) return;
    GenerateImpliedEndTags();
    PopUntilTag({token.name});
    ClearFormattingToMarker();
    mode_ = Mode::InRow;
    return;
  }
  if (IsStart(token, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"})) {
    if (!InScope({"td", "th"}, Scope::Table)) return;
    CloseCell();
    return Process(Mode::InRow, token);
  }
  if (IsEnd(token, {"body", "caption", "col", "colgroup", "html"})) return;
  if (IsEnd(token, {"table", "tbody", "tfoot", "thead", "tr"})) {
    if (!InScope(token.name, Scope::Table)) return;
    CloseCell();
    // Each mode closes its own level and hands the token outwards: a table end tag closes the cell
    // here, the row in InRow, the section in InTableBody and the table in InTable.
    return Process(Mode::InRow, token);
  }
  InBody(token);
}

}  // namespace standin
