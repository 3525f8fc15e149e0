// Values between the host and the page's scripts: VARIANTs that clear
// themselves, the making and reading of script values, the positional
// arguments of a call, and errors thrown into the calling script.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/owner.h"

namespace standin {

inline void FreeBstr(BSTR text) { SysFreeString(text); }
using OwnedBstr = Owned<BSTR, FreeBstr>;

// A BSTR copy of the text (a name to look up, a message).
OwnedBstr MakeBstr(std::wstring_view text);

// A VARIANT that clears itself.
struct Variant {
  VARIANT v;
  Variant() { VariantInit(&v); }
  explicit Variant(const VARIANT& other) {
    VariantInit(&v);
    VariantCopy(&v, const_cast<VARIANT*>(&other));
  }
  Variant(const Variant& other) : Variant(other.v) {}
  Variant(Variant&& other) noexcept : v(other.v) { VariantInit(&other.v); }
  Variant& operator=(const Variant& other) {
    if (this != &other) VariantCopy(&v, const_cast<VARIANT*>(&other.v));
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(&v);
      v = other.v;
      VariantInit(&other.v);
    }
    return *this;
  }
  ~Variant() { VariantClear(&v); }
  VARIANT* Out() {
    VariantClear(&v);
    return &v;
  }
  // Hands the value over to the caller's VARIANT (nothing when there is none).
  void MoveTo(VARIANT* to) {
    if (!to) return;
    *to = v;
    VariantInit(&v);
  }
};

// Making and reading script values on the host side.
Variant TextVariant(std::string_view utf8);
Variant DispatchVariant(IDispatch* object);
Variant BoolVariant(bool value);
Variant IntVariant(int value);
Variant NullVariant();
// The value as a script's String(value) gives it, UTF-8.
std::string VariantText(const VARIANT& value);
// The object a value holds, or null.
IDispatch* VariantObject(const VARIANT& value);

// The positional arguments of an IDispatch call, first argument first.
class Args {
 public:
  explicit Args(const DISPPARAMS* params);
  size_t size() const { return count_; }
  const VARIANT* operator[](size_t i) const;  // null beyond the last
  std::string Text(size_t i) const;           // "undefined" when absent
  int Int(size_t i, int otherwise = 0) const;
  bool Truth(size_t i) const;  // false when absent
  IDispatch* Object(size_t i) const;  // null when absent or not an object

 private:
  const DISPPARAMS* params_;
  size_t count_;
};

// Arguments made on the host side, for calls that take Args.
class ArgumentList {
 public:
  explicit ArgumentList(std::vector<Variant> values);
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;
  const Args& args() const { return args_; }

 private:
  std::vector<Variant> words_;  // last argument first, as DISPPARAMS has them
  DISPPARAMS params_;
  Args args_;
};

// The elements of an array-like script value (an array, a function's
// arguments): length, then 0..length-1; empty for anything else.
std::vector<Variant> ArrayLikeValues(IDispatch* object);
// A property of a script object, read by name; undefined when it has none.
Variant PropertyOf(IDispatch* object, std::wstring_view name);

// The value as a number (NaN when it is none); as a script's Number(value) for
// numbers, booleans and numeric text.
double VariantNumber(const VARIANT& value);
// The value as a script's Boolean(value) gives it.
bool VariantTruth(const VARIANT& value);
Variant NumberVariant(double value);

// An exception thrown into the calling script.
HRESULT ThrowScriptError(EXCEPINFO* exception, std::string_view message);

// Frees the strings of an exception record and empties it.
void ClearException(EXCEPINFO& exception);

}  // namespace standin
