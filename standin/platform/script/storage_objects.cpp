// localStorage and sessionStorage as scripts see them: the storage area of
// the document's origin, its keys as properties too, and the storage event
// other documents of the origin hear when this one changes the area.
#include <algorithm>

#include "platform/engine.h"
#include "platform/script/event_object.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// The origin storage is kept for: file: pages share one.
std::string StorageOrigin(ScriptContext& context) {
  Page* page = context.page();
  // "null" is also how an origin that cannot be expressed is serialized.
  if (!page) return "null";
  const Url& url = page->url();
  return url.scheme == "file" ? "file://" : url.Origin();
}

// A missing entry becomes the script's null. getItem and key answer this way, while reading a
// missing key as a property gives undefined.
Variant Optional(const std::string* text) { return text ? TextVariant(*text) : NullVariant(); }

// One window's view of a storage area. Fixed members come from Table(), and any other name is
// treated as a key through FindDynamic and InvokeDynamic. The data stays in area_, so nothing read
// here is cached. The object registers as an observer for its whole life and passes observer_
// along with its own changes, so that the area can tell who made them.
class StorageObject : public TableObject<StorageObject> {
 public:
  // The context must still have a host, which MakeStorageObject checks beforehand.
  StorageObject(ScriptContext* context, bool local)
      : TableObject(context), area_(context->host()->Storage(local, StorageOrigin(*context))), local_(local) {
    // The callback captures a bare this, so the destructor must remove the observer before the
    // object goes away.
    observer_ = area_.AddObserver([this](const StorageArea::Change& change) { Heard(change); });
  }
  ~StorageObject() override { area_.RemoveObserver(observer_); }
  static std::span<const TableEntry<StorageObject>> Table();

  void OwnNames(std::vector<std::wstring>& names) override {
    HostObject::OwnNames(names);
    for (size_t i = 0; i < area_.Length(); ++i)
      if (const std::string* key = area_.Key(i)) names.push_back(Wide(*key));
  }

 protected:
  // The keys are properties: read when present, set by assignment.
  bool FindDynamic(std::wstring_view name, DWORD flags, DISPID* id) override {
    std::string key = Utf8(name);
    // fdexNameEnsure is set when the name is about to be created, as in localStorage.color =
    // "red", so an absent key is accepted then. Otherwise an absent key is no member.
    if (!(flags & fdexNameEnsure) && !area_.Get(key)) return false;
    auto known = std::find(keys_.begin(), keys_.end(), key);
    // An id is kDynamicBase plus the key's place in keys_, so the third key asked for gets
    // kDynamicBase + 2. Entries are not removed, even when the key leaves the area, because the
    // engine may still hold the id.
    if (known == keys_.end()) known = keys_.insert(keys_.end(), key);
    *id = kDynamicBase + static_cast<DISPID>(known - keys_.begin());
    return true;
  }
  HRESULT InvokeDynamic(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                        IServiceProvider*) override {
    size_t index = static_cast<size_t>(id - kDynamicBase);
    if (id < kDynamicBase || index >= keys_.size()) return DISP_E_MEMBERNOTFOUND;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
      return params && params->cArgs ? Store(keys_[index], VariantText(params->rgvarg[0]), exception) : S_OK;
    const std::string* value = area_.Get(keys_[index]);
    // The key may have been removed since its id was given out; it then reads as undefined.
    Variant text = value ? TextVariant(*value) : Variant();
    text.MoveTo(result);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR name, DWORD) override {
    // Succeeds whether or not the key was there.
    area_.Remove(Utf8(std::wstring_view(name ? name : L"", SysStringLen(name))), observer_);
    return S_OK;
  }

 private:
  // Shared by setItem and property assignment, so both throw the same script error when the area
  // refuses the value.
  HRESULT Store(const std::string& key, const std::string& value, EXCEPINFO* exception) {
    if (!area_.Set(key, value, observer_))
      return ThrowDomError(exception, "QuotaExceededError", "The quota of the storage area has been exceeded.");
    return S_OK;
  }

  // Another document changed the area: this window hears of it soon.
  void Heard(const StorageArea::Change& change) {
    // Only localStorage raises the event; changes to a session area are ignored here.
    if (!local_ || !context_->host()) return;
    // A change that names no key reaches the script with a null key.
    Variant key = change.key ? TextVariant(*change.key) : NullVariant();
    Variant oldValue = Optional(change.oldValue), newValue = Optional(change.newValue);
    // The values were copied into Variants because the task runs after the change record's
    // callback has returned. keep holds this object, and the observer with it, until the task is
    // done.
    PostTask([keep = Com<StorageObject>(this), key, oldValue, newValue] {
      ScriptContext& context = *keep->context_;
      // The document may have closed between the change and this task.
      if (!context.host()) return;
      Com<EventObject> event = MakeCounted<EventObject>(&context, "storage", false, false);
      event->storageKey = key;
      event->storageOldValue = oldValue;
      event->storageNewValue = newValue;
      event->storageArea = DispatchVariant(keep.get());
      event->storageUrl = context.page()->url().Serialize();
      event->SetInfo(DomEvent{.type = "storage", .userGesture = false}, nullptr);
      context.Dispatch(context.window(), *event);
    });
  }

  StorageArea& area_;
  bool local_;
  int observer_ = 0;
  // The names behind the dynamic ids, by index. It may only grow: removing or reordering entries
  // would make ids already given out mean other keys.
  std::vector<std::string> keys_;
};

std::span<const TableEntry<StorageObject>> StorageObject::Table() {
  using Entry = TableEntry<StorageObject>;
  static constexpr Entry kTable[] = {
      {.name = L"length", .get = [](StorageObject& s) { return IntVariant(static_cast<int>(s.area_.Length())); }},
      {.name = L"key",
       .call =
           [](StorageObject& s, const Args& args, Variant& result, EXCEPINFO*) {
             // With no argument, or one that is not a number, the index is -1 and the result is
             // null.
             int index = args.Int(0, -1);
             result = Optional(index >= 0 ? s.area_.Key(static_cast<size_t>(index)) : nullptr);
             return S_OK;
           }},
      {.name = L"getItem",
       .call =
           [](StorageObject& s, const Args& args, Variant& result, EXCEPINFO*) {
             // A missing argument reads as the text "undefined", which is then looked up like any
             // other key.
             result = Optional(s.area_.Get(args.Text(0)));
             return S_OK;
           }},
      {.name = L"setItem",
       .call = [](StorageObject& s, const Args& args, Variant&, EXCEPINFO* exception) {
         return s.Store(args.Text(0), args.Text(1), exception);
       }},
      {.name = L"removeItem",
       .call =
           [](StorageObject& s, const Args& args, Variant&, EXCEPINFO*) {
             s.area_.Remove(args.Text(0), s.observer_);
             return S_OK;
           }},
      {.name = L"clear",
       .call =
           [](StorageObject& s, const Args&, Variant&, EXCEPINFO*) {
             s.area_.Clear(s.observer_);
             return S_OK;
           }},
  };
  return kTable;
}

}  // namespace

Com<HostObject> MakeStorageObject(ScriptContext* context, bool local) {
  // An empty result tells the caller that the document has lost its host; the constructor would
  // otherwise reach through a null one.
  if (!context->host()) return {};
  return MakeCounted<StorageObject>(context, local);
}

}  // namespace standin
