// The functions the program gives to scripts: those bound by
// wkeJsBindFunction and those jsFunction makes from the program's records.
#include "platform/script/objects.h"
#include "platform/script/script_context.h"

namespace standin {
namespace {

// Who asks a RecordFunction for itself (jsGetData).
constexpr IID kRecordFunctionIid = {0x6b1f9a52, 0x3c1e, 0x4d7a, {0x9e, 0x21, 0x5a, 0x7c, 0x44, 0x10, 0xb2, 0x8d}};

class NativeFunction : public HostObject {
 public:
  // The program keeps ownership of param. It is handed back unchanged on each call, so it must
  // stay valid as long as scripts can reach the function.
  NativeFunction(ScriptContext* context, jsNativeFunction function, void* param)
      : HostObject(context), function_(function), param_(param) {}

 protected:
  std::span<const Member> Members() const override { return {}; }
  HRESULT CallSelf(const Args&, IDispatch*, VARIANT* result, EXCEPINFO*) override {
    // After the view has gone a script may still hold the function; the call then succeeds without
    // reaching the program and leaves result untouched.
    if (!context_->host()) return S_OK;
    // Opened before the callback and closed at return, so the jsValue that comes back is converted
    // while its scope is still open.
    ScriptContext::ValueScope scope(*context_.get());
    ScriptContext::WaitingOnProgram waiting;
    Variant value = context_->FromJs(function_(context_->es(), param_));
    value.MoveTo(result);
    return S_OK;
  }

 private:
  jsNativeFunction function_;
  void* param_;
};

}  // namespace

class RecordFunction : public HostObject {
 public:
  // The context keeps a plain pointer to this object, which the destructor takes back.
  RecordFunction(ScriptContext* context, jsData* data) : HostObject(context), data_(data) {
    context->AddRecordFunction(this);
  }
  ~RecordFunction() override {
    // Runs the record's finalize callback if nobody has done so yet, while the context still knows
    // this function.
    Finalize();
    context_->RemoveRecordFunction(this);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // The private id yields the object itself, not a COM interface, so only RecordOf should ask
    // for it.
    if (object && iid == kRecordFunctionIid) {
      *object = this;
      // The caller's Com pointer releases this reference.
      AddRef();
      return S_OK;
    }
    return HostObject::QueryInterface(iid, object);
  }

  // Null once finalized, because the callback may have freed the record.
  jsData* data() const { return finalized_ ? nullptr : data_; }

  void Finalize() {
    if (finalized_) return;
    // Set before the callback, so a nested call cannot finalize the record twice.
    finalized_ = true;
    if (data_->finalize) data_->finalize(data_);
  }

 protected:
  std::span<const Member> Members() const override { return {}; }
  HRESULT CallSelf(const Args& args, IDispatch*, VARIANT* result, EXCEPINFO*) override {
    if (finalized_ || !data_->callAsFunction || !context_->host()) return S_OK;
    ScriptContext::ValueScope scope(*context_.get());
    // The callback gets this function object as its own self value.
    jsValue self = context_->ToJs(DispatchVariant(this).v);
    std::vector<jsValue> values;
    for (size_t i = 0; i < args.size(); ++i) values.push_back(context_->ToJs(*args[i]));
    ScriptContext::WaitingOnProgram waiting;
    jsValue answer = data_->callAsFunction(context_->es(), self, values.data(), static_cast<int>(values.size()));
    Variant value = context_->FromJs(answer);
    value.MoveTo(result);
    return S_OK;
  }

 private:
  jsData* data_;
  bool finalized_ = false;
};

Com<IDispatch> MakeNativeFunction(ScriptContext* context, jsNativeFunction function, void* param) {
  return MakeCounted<NativeFunction>(context, function, param);
}

Com<IDispatch> MakeRecordFunction(ScriptContext* context, jsData* data) { return MakeCounted<RecordFunction>(context, data); }

jsData* RecordOf(IDispatch* object) {
  Com<RecordFunction> function;
  // Objects of another kind refuse the id, so they give null just as a null object does.
  if (!object || FAILED(object->QueryInterface(kRecordFunctionIid, reinterpret_cast<void**>(function.Out()))))
    return nullptr;
  return function->data();
}

void FinalizeRecord(RecordFunction* function) { function->Finalize(); }

}  // namespace standin
