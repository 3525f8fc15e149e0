// The prelude of every document's scripts.
#include "platform/script/prelude.h"

namespace standin {

// Host objects are not objects of the language: `x instanceof Object` is
// false for them, and the language's array functions refuse them. Those
// functions are wrapped to take a host list as the array of its items.
const wchar_t kPreludeName[] = L"qlookupPrelude";

// RunPrelude calls this once per document and reads method, isFunction and inherited from the
// result; if one is missing or the call throws, the context does not open. The order matters: the
// constructors go on window first, because the constants and the node methods are then stored on
// window[name] and its prototype. In host.prototypeMethods, "A:x,y;B:z" puts x and y on
// A.prototype and z on B.prototype. In a reused engine that kept its built-ins, takesHostLists
// stops the array functions and apply from gaining another wrapper per document, while own()
// unwraps through original, so its replacement asks the new host and not the last one's.
const wchar_t kPrelude[] = LR"js(function qlookupPrelude(host) {
  var isHost = function (value) {
    return value !== null && typeof value === 'object' && !(value instanceof Object);
  };
  var toArray = function (list) {
    var items = [], count = list.length >>> 0;
    for (var i = 0; i < count; i++) items[i] = list[i];
    return items;
  };
  var generic = ['slice', 'forEach', 'map', 'filter', 'some', 'every', 'indexOf', 'lastIndexOf',
                 'reduce', 'reduceRight', 'join'];
  // Once per language environment: an engine reset for the next document
  // may keep its built-in objects.
  var replace = function (owner, name, f) {
    Object.defineProperty(f, 'takesHostLists', {value: true});
    Object.defineProperty(owner, name, {value: f, writable: true, configurable: true, enumerable: false});
  };
  var wrap = function (name) {
    var original = Array.prototype[name];
    if (typeof original !== 'function' || original.takesHostLists) return;
    replace(Array.prototype, name, function () {
      return original.apply(isHost(this) ? toArray(this) : this, arguments);
    });
  };
  for (var i = 0; i < generic.length; i++) wrap(generic[i]);
  // Object.keys and getOwnPropertyNames of a host object: the names it holds
  // of its own. Replaced for each document, as they ask this document's host.
  var ownNames = function (object) {
    var names = [];
    host.ownNames(object, function (name) { names.push(name); });
    return names;
  };
  var own = function (name) {
    var original = Object[name].original || Object[name];
    var f = function (object) { return isHost(object) ? ownNames(object) : original(object); };
    Object.defineProperty(f, 'original', {value: original});
    replace(Object, name, f);
  };
  own('keys');
  own('getOwnPropertyNames');
  var apply = Function.prototype.apply;
  if (!apply.takesHostLists)
    replace(Function.prototype, 'apply', function (self, args) {
      return apply.call(this, self, isHost(args) ? toArray(args) : args);
    });

  // A host method as a function: calling it calls invoke(this, arguments).
  var method = function (invoke, text) {
    var made = function () { return invoke(this, arguments); };
    made.toString = function () { return text; };
    return made;
  };
  var native = function (name, f) {
    f.toString = function () { return 'function ' + name + '() { [native code] }'; };
    return f;
  };
  var constructor = function (name) {
    return native(name, function () { return host.construct(name, arguments); });
  };
  var names = host.constructors.split(',');
  for (var j = 0; j < names.length; j++) window[names[j]] = constructor(names[j]);

  var constants = {
    Node: {ELEMENT_NODE: 1, ATTRIBUTE_NODE: 2, TEXT_NODE: 3, CDATA_SECTION_NODE: 4,
           PROCESSING_INSTRUCTION_NODE: 7, COMMENT_NODE: 8, DOCUMENT_NODE: 9, DOCUMENT_TYPE_NODE: 10,
           DOCUMENT_FRAGMENT_NODE: 11, DOCUMENT_POSITION_DISCONNECTED: 1, DOCUMENT_POSITION_PRECEDING: 2,
           DOCUMENT_POSITION_FOLLOWING: 4, DOCUMENT_POSITION_CONTAINS: 8, DOCUMENT_POSITION_CONTAINED_BY: 16},
    Event: {NONE: 0, CAPTURING_PHASE: 1, AT_TARGET: 2, BUBBLING_PHASE: 3},
    XMLHttpRequest: {UNSENT: 0, OPENED: 1, HEADERS_RECEIVED: 2, LOADING: 3, DONE: 4}
  };
  for (var owner in constants)
    for (var key in constants[owner]) window[owner][key] = constants[owner][key];
  // The nodes' methods on their interfaces' prototypes, for calls on a node
  // (Element.prototype.matches.call(element, ...)). One the page replaces
  // there is the nodes' method of that name from then on.
  var nodeMethod = function (proto, name) {
    var current = method(host.invoker(name), 'function ' + name + '() { [native code] }');
    var replace = function (value) {
      current = value;
      host.replaced(name);
    };
    Object.defineProperty(replace, 'hostMember', {value: true});
    Object.defineProperty(proto, name, {get: function () { return current; }, set: replace, enumerable: true,
                                        configurable: true});
  };
  // The prototypes of each chain of interfaces, found once.
  var prototypes = {}, hasOwn = Object.prototype.hasOwnProperty;
  var groups = host.prototypeMethods.split(';');
  for (var g = 0; g < groups.length; g++) {
    var group = groups[g].split(':'), methods = group[1].split(',');
    for (var m = 0; m < methods.length; m++) nodeMethod(window[group[0]].prototype, methods[m]);
  }

  return {
    method: method,
    isFunction: function (value) { return typeof value === 'function'; },
    // What scripts gave the prototypes of a node's interfaces (chain: their
    // names, nearest first): 'has' the member, has a 'setter' for it, 'get'
    // or 'set' it for self.
    inherited: function (chain, name, action, self, value) {
      var protos = prototypes[chain];
      if (!protos) {
        protos = prototypes[chain] = [];
        var names = chain.split(',');
        for (var k = 0; k < names.length; k++) {
          var owner = window[names[k]];
          if (owner && owner.prototype) protos.push(owner.prototype);
        }
      }
      for (var i = 0; i < protos.length; i++) {
        var proto = protos[i];
        if (!hasOwn.call(proto, name)) continue;
        var member = Object.getOwnPropertyDescriptor(proto, name);
        // The setter of a prototype's own method replaces it there: setting
        // the name on a node is no call of it.
        var setter = typeof member.set === 'function' && !member.set.hostMember;
        if (action === 'has') return true;
        if (action === 'setter') return setter;
        if (action === 'get') return member.get ? member.get.call(self) : member.value;
        if (setter) member.set.call(self, value);
        return;
      }
      return action === 'get' ? undefined : false;
    }
  };
})js";

}  // namespace standin
