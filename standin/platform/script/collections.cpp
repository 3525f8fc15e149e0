// The lists and maps of the DOM as scripts see them: node lists (live and
// static), an element's class list, its data-* attributes, and its
// attributes as a map of Attr objects.
#include <algorithm>
#include <cwctype>

#include "core/ascii.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/reflect.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// Indexes and names share one id range, split here: list[5] is kDynamicBase + 5, while the first
// name looked up is kDynamicBase + 0x8000. InvokeDynamic tells the two apart by this border alone.
constexpr DISPID kNamedBase = kDynamicBase + 0x8000;  // list.name, after the indexes

// A list index ("0", "12"), or false.
bool ParseIndex(std::wstring_view name, size_t* index) {
  // Nine digits give at most 999999999, which fits a 32-bit unsigned long, so the conversion below
  // cannot overflow.
  if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), iswdigit)) return false;
  // "0" is an index but "01" is not, as with array indexes in scripts; "01" is then looked up as a
  // name.
  if (name.size() > 1 && name.front() == L'0') return false;
  *index = std::wcstoul(std::wstring(name).c_str(), nullptr, 10);
  return true;
}

// A list of values with length, item(i), list[i], namedItem and list.name;
// the derived lists say what their items are.
template <class Self>
class ListObject : public TableObject<Self> {
 public:
  using TableObject<Self>::TableObject;

  // The entries take Self rather than this base, so one table text serves each derived list. The
  // static array belongs to one instantiation and outlives the span that is returned.
  static std::span<const TableEntry<Self>> Table() {
    using Entry = TableEntry<Self>;
    static constexpr Entry kTable[] = {
        {.name = L"length", .get = [](Self& list) { return IntVariant(static_cast<int>(list.Count())); }},
        {.name = L"item",
         .call =
             [](Self& list, const Args& args, Variant& result, EXCEPINFO*) {
               int index = args.Int(0, 0);
               // The range is tested before At, which relies on it. In a list of three, item(2) is
               // the last item, and item(3) and item(-1) are null.
               result = index >= 0 && static_cast<size_t>(index) < list.Count() ? list.At(index) : NullVariant();
               return S_OK;
             }},
        {.name = L"namedItem",
         .call =
             [](Self& list, const Args& args, Variant& result, EXCEPINFO*) {
               result = list.Named(args.Text(0));
               return S_OK;
             }},
        // The attributes' name for it.
        {.name = L"getNamedItem",
         .call =
             [](Self& list, const Args& args, Variant& result, EXCEPINFO*) {
               result = list.Named(args.Text(0));
               return S_OK;
             }},
    };
    return kTable;
  }

  // The items: how many, one by index, the first named so (null when none).
  virtual size_t Count() = 0;
  // The index must be below a Count() taken just before; the implementations do not check it
  // again.
  virtual Variant At(size_t index) = 0;
  virtual Variant Named(const std::string&) { return NullVariant(); }

  // Lets for-in loops see the items: a list of two adds "0" and "1" after the names of the base
  // class. Names such as list.foo are reachable but not listed.
  void OwnNames(std::vector<std::wstring>& names) override {
    HostObject::OwnNames(names);
    for (size_t i = 0, count = Count(); i < count; ++i) names.push_back(std::to_wstring(i));
  }

 protected:
  bool FindDynamic(std::wstring_view name, DWORD, DISPID* id) override {
    size_t index;
    // A number is settled here and never tried as an id or name, so an index past the end is
    // simply not a member.
    if (ParseIndex(name, &index)) {
      if (index >= Count()) return false;
      *id = kDynamicBase + static_cast<DISPID>(index);
      return true;
    }
    // The name gets an id only if an item answers to it now; otherwise the lookup fails and names_
    // does not grow.
    if (Named(Utf8(name)).v.vt != VT_DISPATCH) return false;
    auto known = std::find(names_.begin(), names_.end(), name);
    // names_ is only appended to, so an id handed out earlier goes on meaning the same name. The
    // engine may keep ids between calls.
    if (known == names_.end()) known = names_.insert(names_.end(), std::wstring(name));
    *id = kNamedBase + static_cast<DISPID>(known - names_.begin());
    return true;
  }

  HRESULT InvokeDynamic(DISPID id, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, IServiceProvider*) override {
    // Assigning to an item is quietly ignored, as scripts expect of a read-only list; a plain call
    // on an item is refused.
    if (!(flags & DISPATCH_PROPERTYGET)) return flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF) ? S_OK : DISP_E_MEMBERNOTFOUND;
    Variant value;
    // The item may have gone since FindDynamic gave out the id, so both kinds of id are checked
    // against the list as it is now. One that no longer fits leaves value empty, which scripts
    // read as undefined.
    if (id >= kNamedBase && static_cast<size_t>(id - kNamedBase) < names_.size()) {
      value = Named(Utf8(names_[id - kNamedBase]));
      // namedItem answers null for a missing name, but property access has to give undefined, so
      // the null is replaced.
      if (value.v.vt == VT_NULL) value = Variant();
    } else if (id >= kDynamicBase && id < kNamedBase && static_cast<size_t>(id - kDynamicBase) < Count()) {
      value = At(static_cast<size_t>(id - kDynamicBase));
    }
    value.MoveTo(result);
    return S_OK;
  }

 private:
  std::vector<std::wstring> names_;
};

// An element's id or name, as a collection's named access finds it.
bool NamedAs(const Node& node, const std::string& name) {
  // An empty name matches nothing, not even an element with id="".
  if (name.empty() || !node.IsElement()) return false;
  const std::string* id = node.Attribute("id");
  const std::string* given = node.Attribute("name");
  return (id && *id == name) || (given && *given == name);
}

class LiveList : public ListObject<LiveList> {
 public:
  // collect is kept and run again later, so what it captures must be held by value or outlive the
  // list.
  LiveList(ScriptContext* context, Com<NodeObject> root, CollectNodes collect)
      : ListObject(context), root_(std::move(root)), collect_(std::move(collect)) {}

 public:
  size_t Count() override { return Items().size(); }
  // Does not check the index; callers compare it with Count() first, which also brings the items
  // up to date.
  Variant At(size_t index) override { return NodeValue(*context_, Items()[index]); }
  Variant Named(const std::string& name) override {
    for (Node* node : Items())
      if (NamedAs(*node, name)) return NodeValue(*context_, node);
    return NullVariant();
  }

 private:
  // The items, collected again when the tree has changed since.
  const std::vector<Node*>& Items() {
    Node* root = root_->node();
    // With the root's node or the view gone the list is empty, and the stale node pointers are
    // dropped rather than handed out.
    if (!root || !context_->host()) {
      items_.clear();
      return items_;
    }
    // Walking the tree for each list[i] in a loop would be slow, so the result is kept until
    // treeVersion moves. collected_ is needed besides the version, because version_ starts at 0
    // and could match the context's before the first walk.
    if (!collected_ || version_ != context_->treeVersion()) {
      items_.clear();
      // collect_ appends, so items_ has to be cleared first or the old items would appear twice.
      collect_(*root, items_);
      version_ = context_->treeVersion();
      collected_ = true;
    }
    return items_;
  }

  Com<NodeObject> root_;  // keeps the root's wrapper, and so its subtree, reachable
  CollectNodes collect_;
  std::vector<Node*> items_;
  unsigned version_ = 0;
  bool collected_ = false;
};

// A fixed list: it holds the values themselves, so later changes to the tree neither add nor
// remove items. The values need not be nodes, since MakeValueList passes in whatever it is given.
class StaticList : public ListObject<StaticList> {
 public:
  StaticList(ScriptContext* context, std::vector<Variant> items) : ListObject(context), items_(std::move(items)) {}

 public:
  size_t Count() override { return items_.size(); }
  Variant At(size_t index) override { return items_[index]; }
  Variant Named(const std::string& name) override {
    for (const Variant& item : items_) {
      // Values that are not nodes give no node here and are passed over.
      Node* node = NodeOf(&item.v);
      if (node && NamedAs(*node, name)) return item;
    }
    return NullVariant();
  }

 private:
  std::vector<Variant> items_;
};

// ---- classList -------------------------------------------------------------------

class ClassList : public TableObject<ClassList> {
 public:
  ClassList(ScriptContext* context, NodeObject* element) : TableObject(context), element_(element) {}
  static std::span<const TableEntry<ClassList>> Table();

 protected:
  // As a string the object is the attribute's raw text, with its spacing and duplicates, not the
  // cleaned token list.
  std::string Text() override { return Value(); }
  bool FindDynamic(std::wstring_view name, DWORD, DISPID* id) override {
    size_t index;
    // The index counts distinct tokens: with class="a b a" the indexes 0 and 1 exist and 2 does
    // not.
    if (!ParseIndex(name, &index) || index >= Tokens().size()) return false;
    *id = kDynamicBase + static_cast<DISPID>(index);
    return true;
  }
  HRESULT InvokeDynamic(DISPID id, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, IServiceProvider*) override {
    if (!(flags & DISPATCH_PROPERTYGET)) return S_OK;
    // The tokens are split afresh, because the attribute may have changed since the id was given
    // out; an index now past the end reads as undefined.
    std::vector<std::string> tokens = Tokens();
    size_t index = static_cast<size_t>(id - kDynamicBase);
    Variant value = index < tokens.size() ? TextVariant(tokens[index]) : Variant();
    value.MoveTo(result);
    return S_OK;
  }

 private:
  std::string Value() const {
    Node* node = element_->node();
    const std::string* value = node ? node->Attribute("class") : nullptr;
    return value ? *value : std::string();
  }
  // The distinct tokens in order of first appearance: "a  b a" gives a, b. Nothing is cached, so
  // changes made through className or setAttribute show at once.
  std::vector<std::string> Tokens() const {
    std::vector<std::string> tokens;
    for (std::string& token : SplitAsciiWhitespace(Value()))
      if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(std::move(token));
    return tokens;
  }
  // Joins the tokens with single spaces, so writing also tidies the attribute: a stored a, b
  // becomes "a b" whatever spacing it had. With no tokens left the attribute is set to an empty
  // string, not removed.
  void Store(const std::vector<std::string>& tokens) {
    Node* node = element_->node();
    if (!node) return;
    std::string value;
    for (const std::string& token : tokens) value += (value.empty() ? "" : " ") + token;
    SetAttributeOf(*element_, *node, "class", value);
  }
  // Each argument as a token; an empty one or one with white space throws.
  static HRESULT TokensOf(const Args& args, size_t count, std::vector<std::string>* tokens, EXCEPINFO* exception) {
    // The callers change the list only after this succeeds, so add("x", "") throws and does not
    // add x either.
    for (size_t i = 0; i < count; ++i) {
      std::string token = args.Text(i);
      if (token.empty()) return ThrowDomError(exception, "SyntaxError", "The token must not be empty.");
      if (std::any_of(token.begin(), token.end(), IsAsciiSpace))
        return ThrowDomError(exception, "InvalidCharacterError", "The token must not contain white space.");
      tokens->push_back(std::move(token));
    }
    return S_OK;
  }

  Com<NodeObject> element_;
};

std::span<const TableEntry<ClassList>> ClassList::Table() {
  using Entry = TableEntry<ClassList>;
  static constexpr Entry kTable[] = {
      {.name = L"length", .get = [](ClassList& list) { return IntVariant(static_cast<int>(list.Tokens().size())); }},
      {.name = L"value",
       .get = [](ClassList& list) { return TextVariant(list.Value()); },
       .put =
           [](ClassList& list, const VARIANT& value) {
             // Writes the text as given; duplicates and extra spaces stay in the attribute and are
             // only left out when Tokens reads it.
             if (Node* node = list.element_->node()) SetAttributeOf(*list.element_, *node, "class", TextOf(value));
           }},
      {.name = L"item",
       .call =
           [](ClassList& list, const Args& args, Variant& result, EXCEPINFO*) {
             std::vector<std::string> tokens = list.Tokens();
             int index = args.Int(0, -1);
             // An index outside the tokens gives null here, while list[i] gives undefined.
             result = index >= 0 && static_cast<size_t>(index) < tokens.size() ? TextVariant(tokens[index]) : NullVariant();
             return S_OK;
           }},
      {.name = L"contains",
       .call =
           [](ClassList& list, const Args& args, Variant& result, EXCEPINFO*) {
             std::vector<std::string> tokens = list.Tokens();
             // Looks without checking the argument: an empty token or one with a space is never in
             // the list, so the answer is false rather than an exception.
             result = BoolVariant(std::find(tokens.begin(), tokens.end(), args.Text(0)) != tokens.end());
             return S_OK;
           }},
      {.name = L"add",
       .call =
           [](ClassList& list, const Args& args, Variant&, EXCEPINFO* exception) {
             std::vector<std::string> added;
             HRESULT status = TokensOf(args, args.size(), &added, exception);
             if (FAILED(status)) return status;
             // Read after the arguments are converted, since turning an object into text may run
             // script that changes the class. On "a b", add("b", "c") stores "a b c": known tokens
             // keep their place and new ones go to the end.
             std::vector<std::string> tokens = list.Tokens();
             for (std::string& token : added)
               if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(std::move(token));
             list.Store(tokens);
             return S_OK;
           }},
      {.name = L"remove",
       .call =
           [](ClassList& list, const Args& args, Variant&, EXCEPINFO* exception) {
             std::vector<std::string> removed;
             HRESULT status = TokensOf(args, args.size(), &removed, exception);
             if (FAILED(status)) return status;
             std::vector<std::string> tokens = list.Tokens();
             // Tokens that are not present are ignored; on "a b c", remove("b", "x") leaves "a c".
             std::erase_if(tokens, [&](const std::string& token) {
               return std::find(removed.begin(), removed.end(), token) != removed.end();
             });
             list.Store(tokens);
             return S_OK;
           }},
      {.name = L"toggle",
       .call =
           [](ClassList& list, const Args& args, Variant& result, EXCEPINFO* exception) {
             std::vector<std::string> token;
             HRESULT status = TokensOf(args, 1, &token, exception);
             if (FAILED(status)) return status;
             std::vector<std::string> tokens = list.Tokens();
             auto found = std::find(tokens.begin(), tokens.end(), token[0]);
             bool present = found != tokens.end();
             // A second argument forces the outcome, and undefined counts as not given. On "a b",
             // toggle("a") wants it gone and stores "b", while toggle("a", true) keeps it and
             // returns true.
             bool wanted = args.size() > 1 && args[1]->vt != VT_EMPTY ? args.Truth(1) : !present;
             // found is still valid because tokens has not been touched since the search; at most
             // one of these two lines changes it.
             if (present && !wanted) tokens.erase(found);
             if (!present && wanted) tokens.push_back(token[0]);
             // When the state is already the wanted one the attribute is not written at all.
             if (present != wanted) list.Store(tokens);
             result = BoolVariant(wanted);
             return S_OK;
           }},
      {.name = L"replace",
       .call =
           [](ClassList& list, const Args& args, Variant& result, EXCEPINFO* exception) {
             std::vector<std::string> pair;
             HRESULT status = TokensOf(args, 2, &pair, exception);
             if (FAILED(status)) return status;
             std::vector<std::string> tokens = list.Tokens();
             auto found = std::find(tokens.begin(), tokens.end(), pair[0]);
             result = BoolVariant(found != tokens.end());
             // A token that is not in the list answers false and leaves the attribute as it was.
             if (found == tokens.end()) return S_OK;
             if (std::find(tokens.begin(), tokens.end(), pair[1]) == tokens.end())
               *found = pair[1];
             else
               tokens.erase(found);
             list.Store(tokens);
             return S_OK;
           }},
      {.name = L"toString",
       .call =
           [](ClassList& list, const Args&, Variant& result, EXCEPINFO*) {
             result = TextVariant(list.Value());
             return S_OK;
           }},
  };
  return kTable;
}

// ---- dataset -----------------------------------------------------------------------

// data-foo-bar for fooBar; "" for a name with a dash before a small letter.
std::string DataAttribute(std::wstring_view property) {
  std::string name = "data-";
  for (size_t i = 0; i < property.size(); ++i) {
    wchar_t c = property[i];
    // Such a name is refused because no attribute maps back to it: data-foo-bar is reached as
    // fooBar, so "foo-bar" must not be a second way in. A dash before something else is kept, so
    // "x-1" is data-x-1.
    if (c == L'-' && i + 1 < property.size() && property[i + 1] >= L'a' && property[i + 1] <= L'z') return "";
    // Each capital becomes a dash and its small letter: "fooBar" gives data-foo-bar and "ABC"
    // gives data--a-b-c.
    if (c >= L'A' && c <= L'Z') {
      name += '-';
      name += static_cast<char>(c - L'A' + L'a');
    } else {
      name += Utf8(std::wstring_view(&property[i], 1));
    }
  }
  return name;
}

class Dataset : public HostObject {
 public:
  Dataset(ScriptContext* context, NodeObject* element) : HostObject(context), element_(element) {}
  // data-foo-bar as fooBar.
  void OwnNames(std::vector<std::wstring>& names) override {
    // The rest reverses DataAttribute for the attributes present now, so a name listed here leads
    // back to the same attribute.
    HostObject::OwnNames(names);
    Node* node = element_->node();
    if (!node) return;
    for (const auto& [attribute, value] : node->attributes) {
      // The prefix is five characters long, which is where the loop below starts.
      if (attribute.str().compare(0, 5, "data-") != 0) continue;
      std::string name;
      for (size_t i = 5; i < attribute.size(); ++i) {
        char c = attribute[i];
        bool capital = c == '-' && i + 1 < attribute.size() && attribute[i + 1] >= 'a' && attribute[i + 1] <= 'z';
        // The increment skips the letter already written as a capital: data-foo-bar gives fooBar,
        // while data-x-1 keeps its dash and gives x-1.
        name += capital ? static_cast<char>(attribute[++i] - 'a' + 'A') : c;
      }
      names.push_back(Wide(name));
    }
  }

 protected:
  std::span<const Member> Members() const override { return {}; }
  // Every name is a data attribute: read when it is there, made when set.
  bool FindDynamic(std::wstring_view name, DWORD flags, DISPID* id) override {
    std::string attribute = DataAttribute(name);
    Node* node = element_->node();
    // An assignment asks with fdexNameEnsure and gets an id even before the attribute exists.
    // Reading a missing one fails here, so it is undefined and does not come into being.
    if (attribute.empty() || !node || (!(flags & fdexNameEnsure) && !node->Attribute(attribute))) return false;
    // The id is the place in names_, which never shrinks; deleting an attribute leaves ids the
    // engine remembers valid.
    auto known = std::find(names_.begin(), names_.end(), attribute);
    if (known == names_.end()) known = names_.insert(names_.end(), attribute);
    *id = kDynamicBase + static_cast<DISPID>(known - names_.begin());
    return true;
  }
  HRESULT InvokeDynamic(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        IServiceProvider*) override {
    size_t index = static_cast<size_t>(id - kDynamicBase);
    Node* node = element_->node();
    // The node can go while the script keeps the dataset; the members then no longer exist.
    if (id < kDynamicBase || index >= names_.size() || !node) return DISP_E_MEMBERNOTFOUND;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      // A property put passes the new value as the first entry of rgvarg.
      if (params && params->cArgs) SetAttributeOf(*element_, *node, names_[index], VariantText(params->rgvarg[0]));
      return S_OK;
    }
    const std::string* value = node->Attribute(names_[index]);
    // The attribute may have been removed since its id was given out, which reads as undefined.
    Variant text = value ? TextVariant(*value) : Variant();
    text.MoveTo(result);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR name, DWORD) override {
    Node* node = element_->node();
    // SysStringLen gives 0 for a null name, so it is taken as an empty one. Deleting an attribute
    // that is not there still succeeds.
    if (node) RemoveAttributeOf(*element_, *node, DataAttribute(std::wstring_view(name ? name : L"", SysStringLen(name))));
    return S_OK;
  }

 private:
  Com<NodeObject> element_;
  std::vector<std::string> names_;
};

// ---- attributes ---------------------------------------------------------------------

class AttrObject : public TableObject<AttrObject> {
 public:
  // Holds the element and the attribute's name but not its value, so two objects for one attribute
  // show the same text. The reference to the element keeps its wrapper alive.
  AttrObject(ScriptContext* context, NodeObject* element, std::string name)
      : TableObject(context), element_(element), name_(std::move(name)) {}
  static std::span<const TableEntry<AttrObject>> Table() {
    using Entry = TableEntry<AttrObject>;
    static constexpr auto value = [](AttrObject& attr) {
      Node* node = attr.element_->node();
      const std::string* text = node ? node->Attribute(attr.name_) : nullptr;
      // Once the attribute or the node has gone the value reads as an empty string, not null.
      return TextVariant(text ? *text : std::string());
    };
    static constexpr auto set = [](AttrObject& attr, const VARIANT& given) {
      // Goes through the element's common setter, so the write acts like one made with any other
      // member that sets an attribute.
      if (Node* node = attr.element_->node()) SetAttributeOf(*attr.element_, *node, attr.name_, TextOf(given));
    };
    static constexpr Entry kTable[] = {
        {.name = L"name", .get = [](AttrObject& attr) { return TextVariant(attr.name_); }},
        {.name = L"nodeName", .get = [](AttrObject& attr) { return TextVariant(attr.name_); }},
        {.name = L"localName", .get = [](AttrObject& attr) { return TextVariant(attr.name_); }},
        {.name = L"value", .get = value, .put = set},
        {.name = L"nodeValue", .get = value, .put = set},
        {.name = L"textContent", .get = value, .put = set},
        {.name = L"nodeType", .get = [](AttrObject&) { return IntVariant(2); }},
        {.name = L"specified", .get = [](AttrObject&) { return BoolVariant(true); }},
        {.name = L"ownerElement", .get = [](AttrObject& attr) { return DispatchVariant(attr.element_.get()); }},
    };
    return kTable;
  }

 private:
  Com<NodeObject> element_;
  std::string name_;
};

// Reads the element's attributes on each access, so it follows changes by itself. It stores no
// Attr objects: each access makes a new one, which finds its attribute by name rather than by
// index.
class AttributeMap : public ListObject<AttributeMap> {
 public:
  AttributeMap(ScriptContext* context, NodeObject* element) : ListObject(context), element_(element) {}

 public:
  size_t Count() override {
    Node* node = element_->node();
    // Zero when the node has gone, which also keeps At from being called then.
    return node ? node->attributes.size() : 0;
  }
  Variant At(size_t index) override {
    // Uses the node unchecked, so Count() must have been above index just before. The temporary
    // Com pointer ends with this statement; the returned variant has to hold its own reference.
    return DispatchVariant(MakeCounted<AttrObject>(context_.get(), element_.get(), element_->node()->attributes[index].first).get());
  }
  Variant Named(const std::string& name) override {
    Node* node = element_->node();
    if (!node || !node->Attribute(name)) return NullVariant();
    return DispatchVariant(MakeCounted<AttrObject>(context_.get(), element_.get(), name).get());
  }

 private:
  Com<NodeObject> element_;
};

}  // namespace

void CollectElements(Node& root, const std::function<bool(const Node&)>& keep, std::vector<Node*>& items) {
  ForEachNode(root, [&](Node& node) {
    // The root itself is never an item, even when keep would accept it, as with
    // getElementsByTagName on an element. The callback returns true throughout, so the walk is not
    // cut short.
    if (&node != &root && node.IsElement() && keep(node)) items.push_back(&node);
    return true;
  });
}

// Wrapping the root gives the list an object to hold; a plain Node pointer would not tell it when
// the node has gone.
Com<HostObject> MakeLiveList(ScriptContext* context, Node* root, CollectNodes collect) {
  return MakeCounted<LiveList>(context, context->Wrap(root), std::move(collect));
}

Com<HostObject> MakeStaticList(ScriptContext* context, const std::vector<Node*>& items) {
  std::vector<Variant> values;
  values.reserve(items.size());
  // The nodes are wrapped now, so the list no longer depends on the vector of pointers passed in.
  for (Node* node : items) values.push_back(NodeValue(*context, node));
  return MakeCounted<StaticList>(context, std::move(values));
}

Com<HostObject> MakeValueList(ScriptContext* context, std::vector<Variant> items) {
  return MakeCounted<StaticList>(context, std::move(items));
}

Com<HostObject> MakeClassList(ScriptContext* context, NodeObject* element) { return MakeCounted<ClassList>(context, element); }
Com<HostObject> MakeDataset(ScriptContext* context, NodeObject* element) { return MakeCounted<Dataset>(context, element); }
Com<HostObject> MakeAttributeMap(ScriptContext* context, NodeObject* element) {
  return MakeCounted<AttributeMap>(context, element);
}

}  // namespace standin
