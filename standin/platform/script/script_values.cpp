// Script values on the host side.
#include "platform/script/script_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/ascii.h"
#include "platform/text.h"

namespace standin {
namespace {

// Converts between native values and the VARIANTs a script engine exchanges, in both directions.
// The making functions return a Variant that owns what it holds, while the reading functions take
// a VARIANT by reference and hand out text, numbers, truth values or borrowed object pointers.
// Args turns the reversed argument array of an IDispatch call into first-to-last order, and
// ArgumentList builds such an array for host-side callers. Property reads go through IDispatch by
// name, and ArrayLikeValues is built on them. Failures mostly come back as undefined, NaN or a
// fallback instead of an error.
std::string NumberText(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";
  // Negative zero also compares equal to 0, so it prints without its sign.
  if (number == 0) return "0";
  char buffer[40];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return error == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

}  // namespace

OwnedBstr MakeBstr(std::wstring_view text) {
  // The length is passed along, so the text needs no terminating NUL and may contain NULs.
  return OwnedBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

Variant TextVariant(std::string_view utf8) {
  Variant value;
  value.v.vt = VT_BSTR;
  // release() gives up the OwnedBstr's ownership. From here the Variant's VariantClear frees the
  // string, and keeping both owners would free it twice.
  value.v.bstrVal = MakeBstr(Wide(utf8)).release();
  return value;
}

Variant DispatchVariant(IDispatch* object) {
  Variant value;
  // A null pointer becomes the script's null, so callers can pass a lookup result on without
  // testing it.
  if (!object) {
    value.v.vt = VT_NULL;
    return value;
  }
  value.v.vt = VT_DISPATCH;
  value.v.pdispVal = object;
  // This reference belongs to the Variant and is released by VariantClear; the caller keeps its
  // own.
  object->AddRef();
  return value;
}

Variant BoolVariant(bool flag) {
  Variant value;
  value.v.vt = VT_BOOL;
  // VARIANT_TRUE is -1, not 1, so a C++ bool cannot be stored directly.
  value.v.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
  return value;
}

Variant IntVariant(int number) {
  Variant value;
  value.v.vt = VT_I4;
  value.v.lVal = number;
  return value;
}

Variant NullVariant() {
  Variant value;
  value.v.vt = VT_NULL;
  return value;
}

// The pointer is borrowed: no reference is added, so it is good only while the value it came from
// still holds the object.
IDispatch* VariantObject(const VARIANT& value) {
  if (value.vt == VT_DISPATCH) return value.pdispVal;
  if (value.vt == (VT_DISPATCH | VT_BYREF) && value.ppdispVal) return *value.ppdispVal;
  return nullptr;
}

std::string VariantText(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return "undefined";
    case VT_NULL: return "null";
    case VT_BOOL: return value.boolVal ? "true" : "false";
    // A null BSTR is a valid empty string. SysStringLen gives 0 for it, and L"" keeps the view's
    // pointer usable.
    case VT_BSTR: return Utf8(std::wstring_view(value.bstrVal ? value.bstrVal : L"", SysStringLen(value.bstrVal)));
    case VT_R8: return NumberText(value.dblVal);
    case VT_R4: return NumberText(value.fltVal);
    case VT_DISPATCH:
      if (value.pdispVal) {
        // An object's string form is its default value, as String(object) asks it.
        DISPPARAMS none{};
        Variant text;
        if (SUCCEEDED(value.pdispVal->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                             &none, text.Out(), nullptr, nullptr)) &&
            text.v.vt == VT_BSTR)
          return VariantText(text.v);
      }
      return "[object Object]";
    default: {
      Variant number;
      if (SUCCEEDED(VariantChangeType(number.Out(), const_cast<VARIANT*>(&value), 0, VT_R8))) return NumberText(number.v.dblVal);
      return "undefined";
    }
  }
}

// Named arguments stand at the front of rgvarg and are left out of the count. With cArgs 3 and
// cNamedArgs 1, count_ is 2.
Args::Args(const DISPPARAMS* params) : params_(params), count_(params ? params->cArgs - params->cNamedArgs : 0) {}

const VARIANT* Args::operator[](size_t i) const {
  if (i >= count_) return nullptr;
  // DISPPARAMS stores arguments last first. With three in all, argument 0 is rgvarg[2] and
  // argument 1 is rgvarg[1]. The pointer leads into the caller's array and must not outlive the
  // call.
  const VARIANT* value = &params_->rgvarg[params_->cArgs - 1 - i];
  if (value->vt == (VT_VARIANT | VT_BYREF) && value->pvarVal) return value->pvarVal;
  return value;
}

std::string Args::Text(size_t i) const {
  const VARIANT* value = (*this)[i];
  return value ? VariantText(*value) : std::string("undefined");
}

int Args::Int(size_t i, int otherwise) const {
  const VARIANT* value = (*this)[i];
  Variant number;
  if (!value || FAILED(VariantChangeType(number.Out(), const_cast<VARIANT*>(value), 0, VT_R8)) || std::isnan(number.v.dblVal))
    return otherwise;
  // Clamping comes before the cast because converting an out-of-range double to int is undefined.
  // 1e10 becomes 2147483647, and 3.9 is cut to 3.
  return static_cast<int>(std::clamp(number.v.dblVal, -2147483648.0, 2147483647.0));
}

bool Args::Truth(size_t i) const {
  const VARIANT* value = (*this)[i];
  return value && VariantTruth(*value);
}

IDispatch* Args::Object(size_t i) const {
  const VARIANT* value = (*this)[i];
  return value ? VariantObject(*value) : nullptr;
}

// The values are copied in reverse, the order Args expects to undo. params_ points into words_ and
// args_ points at params_, so the members must be declared in this order and the object cannot be
// copied. Passing &words_[0].v as an array relies on Variant holding nothing but its VARIANT.
ArgumentList::ArgumentList(std::vector<Variant> values)
    : words_(values.rbegin(), values.rend()),
      params_{words_.empty() ? nullptr : &words_[0].v, nullptr, static_cast<UINT>(words_.size()), 0},
      args_(&params_) {}

Variant PropertyOf(IDispatch* object, std::wstring_view name) {
  Variant value;
  if (!object) return value;
  OwnedBstr text = MakeBstr(name);
  LPOLESTR names[] = {text.get()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return value;
  DISPPARAMS none{};
  if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.Out(), nullptr,
                            nullptr)))
    return Variant();
  return value;
}

std::vector<Variant> ArrayLikeValues(IDispatch* object) {
  std::vector<Variant> values;
  double length = VariantNumber(PropertyOf(object, L"length").v);
  // Written as a negation so that NaN, which a missing length gives, is turned away together with
  // zero and negative lengths.
  if (!(length > 0)) return values;
  // The length comes from the script, so it is capped before memory is reserved for it. A fraction
  // is dropped: 2.7 reads elements 0 and 1.
  size_t count = static_cast<size_t>(std::min(length, 1e7));
  values.reserve(count);
  for (size_t i = 0; i < count; ++i) values.push_back(PropertyOf(object, std::to_wstring(i)));
  return values;
}

double VariantNumber(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return std::nan("");
  if (value.vt == VT_NULL) return 0;
  if (value.vt == VT_BSTR) {
    std::string text(TrimAscii(VariantText(value)));
    if (text.empty()) return 0;
    char* end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "12" gives 12, but "12px" stops at the p and gives NaN.
    return end && *end == '\0' ? number : std::nan("");
  }
  Variant number;
  if (FAILED(VariantChangeType(number.Out(), const_cast<VARIANT*>(&value), 0, VT_R8))) return std::nan("");
  return number.v.dblVal;
}

bool VariantTruth(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL: return false;
    case VT_BOOL: return value.boolVal != VARIANT_FALSE;
    // Only the length counts, so the text "0" is true and "" is false.
    case VT_BSTR: return SysStringLen(value.bstrVal) > 0;
    case VT_DISPATCH: return value.pdispVal != nullptr;
    default: {
      double number = VariantNumber(value);
      // NaN is the one number that differs from itself, so the first test makes it false.
      return number == number && number != 0;
    }
  }
}

Variant NumberVariant(double number) {
  // Whole numbers in int range travel as VT_I4: 3.0 becomes the integer 3, 3.5 stays a double. NaN
  // fails the comparisons and stays a double too, as does negative zero, whose sign an int would
  // lose.
  if (number >= -2147483648.0 && number <= 2147483647.0 && number == std::trunc(number) &&
      !(number == 0 && std::signbit(number)))
    return IntVariant(static_cast<int>(number));
  Variant value;
  value.v.vt = VT_R8;
  value.v.dblVal = number;
  return value;
}

HRESULT ThrowScriptError(EXCEPINFO* exception, std::string_view message) {
  if (exception) {
    *exception = EXCEPINFO{};
    exception->scode = E_FAIL;
    // The record takes over both strings; whoever receives it frees them, on the host side with
    // ClearException.
    exception->bstrDescription = MakeBstr(Wide(message)).release();
    exception->bstrSource = MakeBstr(L"stand-in engine").release();
  }
  return DISP_E_EXCEPTION;
}

void ClearException(EXCEPINFO& exception) {
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  // Emptying the record makes a second call harmless, since SysFreeString ignores null.
  exception = EXCEPINFO{};
}

}  // namespace standin
