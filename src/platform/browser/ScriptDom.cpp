/*
 * Exposes a window's elements, their inline styles and its document to scripts as engine objects,
 * and compiles inline event handlers. defineDom must run first: it stores the window's Impl in the
 * global's slot, which implOf reads for every native below, and it builds the element prototype,
 * the style prototype, the wrapper cache and the document object. Element accessors come from a
 * name table expanded at compile time into one getter and one setter per index. Each of these
 * dispatches on that index to the Element held in the wrapper's reserved slot. wrap() keeps one
 * wrapper per element in the window's cache, and collection() builds arrays of those wrappers for
 * every list-valued property and method.
 */
#include "platform/browser/ScriptDom.h"

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Object.h>
#include <js/SourceText.h>
#include <js/String.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/browser/Url.h"

namespace qv::browser::script {
namespace {

// The first of the slots a global keeps for its embedder.
constexpr size_t kGlobalImplSlot = 0;

// Wrappers carry their Element as a private value in their one reserved slot. The class has no
// hooks of its own, so all behaviour comes from the prototype that wrap() gives them.
const JSClass kElementClass = {"HTMLElement", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr, nullptr};
// Style objects share the element layout, but their slot names the element whose inline style they
// read and write. Having a class of their own keeps element accessors from acting on them.
const JSClass kStyleClass = {"CSSStyleDeclaration", JSCLASS_HAS_RESERVED_SLOTS(1), nullptr, nullptr, nullptr,
                             nullptr};

// A slot that was never set reads as undefined and gives null, so toPrivate is only called on a
// stored pointer.
template <typename T>
T* slotPointer(JSObject* o) {
  const JS::Value& v = JS::GetReservedSlot(o, 0);
  return v.isUndefined() ? nullptr : static_cast<T*>(v.toPrivate());
}

// Only an object of exactly the given class counts. Calling an element accessor on the plain
// prototype object, or on a style object, gives null, and every caller treats that as a no-op.
Element* thisOf(const JS::CallArgs& args, const JSClass* cls) {
  if (!args.thisv().isObject()) return nullptr;
  JSObject* o = &args.thisv().toObject();
  if (JS::GetClass(o) != cls) return nullptr;
  return slotPointer<Element>(o);
}

// fromUtf8 yields null when the string can't be made; returning false then reports that failure to
// the engine.
bool returnString(JSContext* cx, JS::CallArgs& args, const std::string& s) {
  JSString* str = fromUtf8(cx, s);
  if (!str) return false;
  args.rval().setString(str);
  return true;
}

// A null element becomes JS null and the call succeeds. Only a failed wrap of a real element fails
// the call.
bool returnElement(JSContext* cx, JS::CallArgs& args, Element* e) {
  JSObject* o = wrap(cx, e);
  if (e && !o) return false;
  args.rval().setObjectOrNull(o);
  return true;
}

// The result is always an array, so an empty list gives [] and never null.
bool returnCollection(JSContext* cx, JS::CallArgs& args, const std::vector<Element*>& items) {
  JSObject* o = collection(cx, items);
  if (!o) return false;
  args.rval().setObject(*o);
  return true;
}

// A missing argument gives "", while an explicit undefined gives "undefined" through toUtf8. So
// setAttribute("x") stores "", but setAttribute("x", undefined) stores "undefined".
std::string argText(JSContext* cx, const JS::CallArgs& args, unsigned i) {
  if (i >= args.length()) return "";
  return toUtf8(cx, args[i]);
}

// JS truthiness, so the string "false" is true and 0 or "" is false. Assigning checked = "false"
// therefore checks the box.
bool truthy(const JS::Value& v) { return JS::ToBoolean(JS::HandleValue::fromMarkedLocation(&v)); }

// Every OPTION among the descendants, at any depth, in the order descendants() gives them;
// selectedIndex and options both index this list.
std::vector<Element*> optionsIn(const Element& select) {
  std::vector<Element*> out;
  for (Element* d : select.descendants())
    if (d->tagName() == "OPTION") out.push_back(d);
  return out;
}

// The parent's childNodes give the order, so a text node can be a sibling. The result is null at
// either end, for a node with no parent, or for one not found among its parent's nodes.
Element* sibling(Element* e, int step) {
  Element* p = e->parent();
  if (!p) return nullptr;
  const auto& kids = p->childNodes();
  auto it = std::find(kids.begin(), kids.end(), e);
  if (it == kids.end()) return nullptr;
  if (step < 0) return it == kids.begin() ? nullptr : *(it - 1);
  return it + 1 == kids.end() ? nullptr : *(it + 1);
}

// ---- Element properties -----------------------------------------------------

enum Prop {
  // Each enumerator is an index into kPropNames and the template argument of its accessors, so the
  // two lists must keep the same order and length. kPropCount sizes both.
  kId, kClassName, kInnerHTML, kInnerText, kSrc, kHref, kValue, kChecked, kSelectedIndex, kStyle,
  kTagName, kNodeName, kNodeType, kParentNode, kParentElement, kName, kType, kTitle, kAlt, kWidth,
  kHeight, kDisabled, kForm, kElements, kLength, kOptions, kChildren, kChildNodes, kFirstChild, kLastChild,
  kNextSibling, kPreviousSibling, kText, kSelected, kAction, kMethod, kTarget, kDefaultValue, kData,
  kNodeValue, kBorder, kPropCount
};
// Several of these names are also read or written as HTML attributes of the same name (src, href,
// action, name, title, alt, width, height, method, target, border, id).
constexpr const char* kPropNames[kPropCount] = {
    "id", "className", "innerHTML", "innerText", "src", "href", "value", "checked", "selectedIndex", "style",
    "tagName", "nodeName", "nodeType", "parentNode", "parentElement", "name", "type", "title", "alt", "width",
    "height", "disabled", "form", "elements", "length", "options", "children", "childNodes", "firstChild",
    "lastChild", "nextSibling", "previousSibling", "text", "selected", "action", "method", "target",
    "defaultValue", "data", "nodeValue", "border"};

// A call whose this is not an element wrapper gives undefined and succeeds, so it never throws.
bool getElementProp(JSContext* cx, JS::CallArgs& args, Prop p) {
  Element* e = thisOf(args, &kElementClass);
  if (!e) {
    args.rval().setUndefined();
    return true;
  }
  // Text nodes are Elements with an empty tag name. They answer nodeName "#text", nodeType 3, and
  // data, nodeValue and length from their own text.
  const bool text = e->tagName().empty();
  switch (p) {
    case kId: return returnString(cx, args, e->id());
    case kClassName: return returnString(cx, args, e->className());
    case kInnerHTML: return returnString(cx, args, e->innerHtml());
    case kInnerText:
    case kText:
      if (p == kText && e->tagName() == "OPTION") return returnString(cx, args, e->innerText());
      // Text nodes give their text, elements their inner text; text and innerText read the same
      // way here.
      return returnString(cx, args, text ? e->text() : e->innerText());
    case kSrc:
    case kHref:
    case kAction: return returnString(cx, args, e->getAttribute(kPropNames[p]));
    // A form control reports its current value, and any other element its value attribute.
    // defaultValue always reads the attribute, so after a person types, value and defaultValue
    // differ.
    case kValue: return returnString(cx, args, e->isFormControl() ? e->value() : e->attribute("value"));
    case kDefaultValue: return returnString(cx, args, e->attribute("value"));
    case kChecked: args.rval().setBoolean(e->checked()); return true;
    case kSelected: args.rval().setBoolean(e->selected()); return true;
    // Only the attribute's presence counts, so disabled="false" still reads true.
    case kDisabled: args.rval().setBoolean(e->hasAttribute("disabled")); return true;
    // The last selected option wins. With none selected it is 0 if options exist and -1 if there
    // are none. Options [a, b, c] with b and c selected give 2.
    case kSelectedIndex: {
      const auto options = optionsIn(*e);
      int index = options.empty() ? -1 : 0;
      for (size_t i = 0; i < options.size(); ++i)
        if (options[i]->selected()) index = static_cast<int>(i);
      args.rval().setInt32(index);
      return true;
    }
    // A new object on every read, so el.style === el.style is false, yet both act on the same
    // element's style.
    case kStyle: {
      JS::RootedObject s(cx, JS_NewObjectWithGivenProto(cx, &kStyleClass, implOf(cx)->styleProto));
      if (!s) return false;
      JS::SetReservedSlot(s, 0, JS::PrivateValue(e));
      args.rval().setObject(*s);
      return true;
    }
    case kTagName:
    case kNodeName: return returnString(cx, args, text ? "#text" : e->tagName());
    case kNodeType: args.rval().setInt32(text ? 3 : 1); return true;
    case kParentNode:
    case kParentElement: return returnElement(cx, args, e->parent());
    case kType:
      // A SELECT reports "select-multiple" or "select-one" from its multiple attribute, a form
      // control its own type, and anything else its type attribute.
      return returnString(cx, args, e->tagName() == "SELECT"
                                        ? std::string(e->hasAttribute("multiple") ? "select-multiple" : "select-one")
                                        : e->isFormControl() ? e->type() : e->attribute("type"));
    case kName:
    case kTitle:
    case kAlt:
    case kWidth:
    case kHeight:
    case kMethod:
    case kTarget:
    case kBorder: return returnString(cx, args, e->attribute(kPropNames[p]));
    case kForm: return returnElement(cx, args, e->form());
    case kElements: return returnCollection(cx, args, e->formElements());
    case kLength:
      // A FORM counts its fields and a SELECT its options. A text node gives the size of its
      // stored text string; any other element gives undefined.
      if (e->tagName() == "FORM") args.rval().setInt32(static_cast<int>(e->formElements().size()));
      else if (e->tagName() == "SELECT") args.rval().setInt32(static_cast<int>(optionsIn(*e).size()));
      else if (text) args.rval().setInt32(static_cast<int>(e->text().size()));
      else args.rval().setUndefined();
      return true;
    case kOptions: return returnCollection(cx, args, optionsIn(*e));
    case kChildren: return returnCollection(cx, args, e->children());
    case kChildNodes: return returnCollection(cx, args, e->childNodes());
    // These use childNodes, so the first or last child may be a text node; an empty list gives
    // null.
    case kFirstChild: return returnElement(cx, args, e->childNodes().empty() ? nullptr : e->childNodes().front());
    case kLastChild: return returnElement(cx, args, e->childNodes().empty() ? nullptr : e->childNodes().back());
    case kNextSibling: return returnElement(cx, args, sibling(e, 1));
    case kPreviousSibling: return returnElement(cx, args, sibling(e, -1));
    case kData:
    case kNodeValue:
      // Elements have no character data, so data and nodeValue are null for them.
      if (!text) {
        args.rval().setNull();
        return true;
      }
      return returnString(cx, args, e->text());
    // kPropCount is only the list's size and has no accessor; it falls through to undefined.
    case kPropCount: break;
  }
  args.rval().setUndefined();
  return true;
}

// Setters always return undefined, and a call on anything but an element wrapper does nothing.
bool setElementProp(JSContext* cx, JS::CallArgs& args, Prop p) {
  Element* e = thisOf(args, &kElementClass);
  args.rval().setUndefined();
  if (!e) return true;
  const JS::HandleValue v = args.get(0);
  // Only text-valued properties convert their argument. Boolean ones read truthiness and style
  // ignores the value, so those never run the value's toString. A conversion that fails yields "".
  const std::string s = (p == kChecked || p == kSelected || p == kDisabled || p == kStyle) ? "" : toUtf8(cx, v);
  switch (p) {
    case kId:
    case kName:
    case kTitle:
    case kAlt:
    case kWidth:
    case kHeight:
    case kAction:
    case kMethod:
    case kTarget:
    case kBorder:
    case kHref:
    // Each of these writes the HTML attribute named like the property.
    case kSrc: e->setAttribute(kPropNames[p], s); break;
    // className writes the class attribute.
    case kClassName: e->setAttribute("class", s); break;
    case kInnerHTML: e->setInnerHtml(s); break;
    case kInnerText:
    case kText: e->setInnerText(s); break;
    // A form control changes its current value; any other element gets its value attribute set.
    case kValue:
      if (e->isFormControl()) e->setValue(s);
      else e->setAttribute("value", s);
      break;
    case kDefaultValue: e->setAttribute("value", s); break;
    case kChecked: e->setChecked(truthy(v)); break;
    // A truthy value adds the attribute with empty text and a falsy one removes it, so disabled =
    // 0 enables.
    case kDisabled:
      if (truthy(v)) e->setAttribute("disabled", "");
      else e->removeAttribute("disabled");
      break;
    // The number is truncated toward zero, so 1.9 selects index 1 and -0.5 selects index 0. An
    // index outside the options is ignored. The select's value is then set to that option's value
    // attribute. A failed ToNumber, such as a throwing valueOf, fails the assignment.
    case kSelectedIndex: {
      double d = 0;
      if (!JS::ToNumber(cx, v, &d)) return false;
      const auto options = optionsIn(*e);
      const long i = static_cast<long>(d);
      if (i >= 0 && i < static_cast<long>(options.size())) e->setValue(options[static_cast<size_t>(i)]->getAttribute("value"));
      break;
    }
    // Assigning tagName, nodeType, parentNode, the child lists and the rest has no effect and
    // raises no error.
    default: break;  // read-only
  }
  return true;
}

// An accessor native receives nothing that names its property, so each property index gets its own
// instance with the index fixed at compile time.
template <int N>
bool elementGetter(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  return getElementProp(cx, args, static_cast<Prop>(N));
}
template <int N>
bool elementSetter(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  return setElementProp(cx, args, static_cast<Prop>(N));
}
// One accessor pair for each index, then the JS_PS_END terminator, hence the + 1.
template <size_t... I>
constexpr std::array<JSPropertySpec, sizeof...(I) + 1> elementProps(std::index_sequence<I...>) {
  return {JSPropertySpec::nativeAccessors(kPropNames[I], JSPROP_ENUMERATE, elementGetter<I>, nullptr,
                                          elementSetter<I>, nullptr)...,
          JS_PS_END};
}
// Built once, at static initialisation, and shared by every window's element prototype.
const auto kElementProps = elementProps(std::make_index_sequence<kPropCount>());

// ---- Element methods ----------------------------------------------------------

bool elGetAttribute(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Element* e = thisOf(args, &kElementClass);
  const std::string n = argText(cx, args, 0);
  // Presence is checked under "class" when the name given is "className", but the value is then
  // read under the name as given. A missing attribute gives null.
  if (!e || !e->hasAttribute(n == "className" ? "class" : n)) {
    args.rval().setNull();
    return true;
  }
  return returnString(cx, args, e->getAttribute(n, 2));
}
bool elSetAttribute(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  // A missing second argument sets the attribute to "".
  if (Element* e = thisOf(args, &kElementClass)) e->setAttribute(argText(cx, args, 0), argText(cx, args, 1));
  args.rval().setUndefined();
  return true;
}
bool elRemoveAttribute(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (Element* e = thisOf(args, &kElementClass)) e->removeAttribute(argText(cx, args, 0));
  args.rval().setUndefined();
  return true;
}
// appendChild, insertBefore, removeChild: each gives back the node moved.
enum class TreeOp { Append, InsertBefore, Remove };
// The call returns its first argument whatever happened, even when this or the argument is not an
// element. Append passes a null reference so that insertBefore adds at the end, and insertBefore
// with a non-element reference also appends.
bool treeChange(JSContext* cx, unsigned argc, JS::Value* vp, TreeOp op) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Element* e = thisOf(args, &kElementClass);
  Element* child = unwrap(cx, args.get(0));
  if (e && child) {
    if (op == TreeOp::Remove) e->removeChild(child);
    else e->insertBefore(child, op == TreeOp::Append ? nullptr : unwrap(cx, args.get(1)));
  }
  args.rval().set(args.get(0));
  return true;
}
bool elAppendChild(JSContext* cx, unsigned argc, JS::Value* vp) { return treeChange(cx, argc, vp, TreeOp::Append); }
bool elInsertBefore(JSContext* cx, unsigned argc, JS::Value* vp) {
  return treeChange(cx, argc, vp, TreeOp::InsertBefore);
}
bool elRemoveChild(JSContext* cx, unsigned argc, JS::Value* vp) { return treeChange(cx, argc, vp, TreeOp::Remove); }
bool elGetElementsByTagName(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Element* e = thisOf(args, &kElementClass);
  std::string tag = argText(cx, args, 0);
  // Tag names are compared in upper case, so "div" finds DIV. "*" takes every descendant.
  for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::vector<Element*> out;
  if (e)
    for (Element* d : e->descendants())
      if (tag == "*" || d->tagName() == tag) out.push_back(d);
  return returnCollection(cx, args, out);
}
// click(), focus(), blur(), submit(), reset(): what the person's action
// would do, raised through the window so that handlers run.
bool elAction(JSContext* cx, unsigned argc, JS::Value* vp, const char* what) {
  // Calls on a non-element, or with no window bound, do nothing and return undefined.
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  Element* e = thisOf(args, &kElementClass);
  ScriptWindow::Impl* impl = implOf(cx);
  if (!e || !impl) return true;
  const std::string w = what;
  if (w == "focus") {
    e->document().setActiveElement(e);
    e->document().touched(false);
  } else if (w == "blur") {
    if (e->document().activeElement() == e) e->document().setActiveElement(nullptr);
  } else if (w == "click") {
    DomEvent ev;
    ev.type = "click";
    ev.target = e;
    // When dispatch returns false the click stops there, before its default action. A checkbox or
    // radio flips after its handlers have run, and a link navigates to its href only if the window
    // has a navigate callback.
    if (!impl->owner->dispatch(ev)) return true;
    if (e->tagName() == "INPUT" && (e->type() == "checkbox" || e->type() == "radio")) e->setChecked(!e->checked());
    if ((e->tagName() == "A" || e->tagName() == "AREA") && e->hasAttribute("href") && impl->site().navigate)
      impl->site().navigate(e->getAttribute("href"));
  } else if (w == "submit" && e->tagName() == "FORM" && impl->site().navigate) {
    // A script's submit() raises no onsubmit, as on the platform.
    impl->site().navigate(e->method() == "post" ? e->action() : e->submitUrl());
  }
  // An exception that a handler left pending makes this call fail, so it reaches the calling
  // script.
  return !JS_IsExceptionPending(cx);
}
bool elClick(JSContext* cx, unsigned argc, JS::Value* vp) { return elAction(cx, argc, vp, "click"); }
bool elFocus(JSContext* cx, unsigned argc, JS::Value* vp) { return elAction(cx, argc, vp, "focus"); }
bool elBlur(JSContext* cx, unsigned argc, JS::Value* vp) { return elAction(cx, argc, vp, "blur"); }
bool elSubmit(JSContext* cx, unsigned argc, JS::Value* vp) { return elAction(cx, argc, vp, "submit"); }

// The number after each native is its function length, the count of arguments it declares.
const JSFunctionSpec kElementMethods[] = {
    JS_FN("getAttribute", elGetAttribute, 1, 0),   JS_FN("setAttribute", elSetAttribute, 2, 0),
    JS_FN("removeAttribute", elRemoveAttribute, 1, 0), JS_FN("appendChild", elAppendChild, 1, 0),
    JS_FN("insertBefore", elInsertBefore, 2, 0),   JS_FN("removeChild", elRemoveChild, 1, 0),
    JS_FN("getElementsByTagName", elGetElementsByTagName, 1, 0), JS_FN("click", elClick, 0, 0),
    JS_FN("focus", elFocus, 0, 0),                 JS_FN("blur", elBlur, 0, 0),
    JS_FN("submit", elSubmit, 0, 0),               JS_FS_END};

// ---- Styles -------------------------------------------------------------------

constexpr const char* kStyleNames[][2] = {
    {"color", "color"}, {"backgroundColor", "background-color"}, {"backgroundImage", "background-image"},
    {"background", "background"}, {"display", "display"}, {"visibility", "visibility"}, {"width", "width"},
    {"height", "height"}, {"left", "left"}, {"top", "top"}, {"position", "position"}, {"zIndex", "z-index"},
    {"fontWeight", "font-weight"}, {"fontSize", "font-size"}, {"fontFamily", "font-family"},
    {"fontStyle", "font-style"}, {"textDecoration", "text-decoration"}, {"textAlign", "text-align"},
    {"border", "border"}, {"borderColor", "border-color"}, {"borderStyle", "border-style"},
    {"borderWidth", "border-width"}, {"margin", "margin"}, {"padding", "padding"}, {"cursor", "cursor"},
    {"overflow", "overflow"}};
// Each row pairs the script name with the CSS property name. The getter and setter at index N use
// the CSS column, so "backgroundColor" reads background-color.
constexpr size_t kStyleCount = std::size(kStyleNames);

// With no element, a style read gives "" rather than undefined.
template <int N>
bool styleGetter(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Element* e = thisOf(args, &kStyleClass);
  return returnString(cx, args, e ? e->style().get(kStyleNames[N][1]) : std::string());
}
template <int N>
bool styleSetter(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (Element* e = thisOf(args, &kStyleClass)) {
    // styleChanged follows every write so that the element is styled and laid out again.
    e->style().set(kStyleNames[N][1], toUtf8(cx, args.get(0)));
    e->styleChanged();
  }
  args.rval().setUndefined();
  return true;
}
// cssText reads or replaces the whole inline declaration at once.
bool cssTextGetter(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Element* e = thisOf(args, &kStyleClass);
  return returnString(cx, args, e ? e->style().cssText() : std::string());
}
bool cssTextSetter(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  if (Element* e = thisOf(args, &kStyleClass)) {
    e->style().setCssText(toUtf8(cx, args.get(0)));
    e->styleChanged();
  }
  args.rval().setUndefined();
  return true;
}
// The style properties, cssText, then the terminator, hence the + 2.
template <size_t... I>
constexpr std::array<JSPropertySpec, sizeof...(I) + 2> styleProps(std::index_sequence<I...>) {
  return {JSPropertySpec::nativeAccessors(kStyleNames[I][0], JSPROP_ENUMERATE, styleGetter<I>, nullptr,
                                          styleSetter<I>, nullptr)...,
          JSPropertySpec::nativeAccessors("cssText", JSPROP_ENUMERATE, cssTextGetter, nullptr, cssTextSetter,
                                          nullptr),
          JS_PS_END};
}
const auto kStyleProps = styleProps(std::make_index_sequence<kStyleCount>());

// ---- The document ---------------------------------------------------------------

Document* docOf(JSContext* cx) {
  // Null when the current global has no window bound.
  ScriptWindow::Impl* impl = implOf(cx);
  return impl ? &impl->doc() : nullptr;
}

// Written text is only appended to impl->written; nothing is parsed here. Arguments are joined
// with no separator, so write("a", 1) appends "a1", and writeln then adds "\n".
bool docWrite(JSContext* cx, const JS::CallArgs& args, bool line) {
  ScriptWindow::Impl* impl = implOf(cx);
  args.rval().setUndefined();
  if (!impl) return true;
  for (unsigned i = 0; i < args.length(); ++i) impl->written += toUtf8(cx, args[i]);
  if (line) impl->written += "\n";
  return true;
}
bool docWriteText(JSContext* cx, unsigned argc, JS::Value* vp) {
  return docWrite(cx, JS::CallArgsFromVp(argc, vp), false);
}
bool docWriteLine(JSContext* cx, unsigned argc, JS::Value* vp) {
  return docWrite(cx, JS::CallArgsFromVp(argc, vp), true);
}
// open() and close() do nothing and return undefined.
bool docOpenClose(JSContext*, unsigned argc, JS::Value* vp) {
  JS::CallArgsFromVp(argc, vp).rval().setUndefined();
  return true;
}
bool docGetElementById(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Document* d = docOf(cx);
  // An id that matches nothing gives null.
  return returnElement(cx, args, d ? d->elementById(argText(cx, args, 0)) : nullptr);
}
bool docGetElementsByTagName(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Document* d = docOf(cx);
  std::string tag = argText(cx, args, 0);
  // Tags are compared in upper case, as in the element method.
  for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return returnCollection(cx, args, d ? d->elementsByTagName(tag) : std::vector<Element*>{});
}
bool docGetElementsByName(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Document* d = docOf(cx);
  return returnCollection(cx, args, d ? d->elementsByName(argText(cx, args, 0)) : std::vector<Element*>{});
}
bool docCreateElement(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Document* d = docOf(cx);
  return returnElement(cx, args, d ? d->createElement(argText(cx, args, 0)) : nullptr);
}
bool docCreateTextNode(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  Document* d = docOf(cx);
  return returnElement(cx, args, d ? d->createTextNode(argText(cx, args, 0)) : nullptr);
}

const JSFunctionSpec kDocumentMethods[] = {
    JS_FN("write", docWriteText, 1, 0),
    JS_FN("writeln", docWriteLine, 1, 0),
    JS_FN("open", docOpenClose, 0, 0),
    JS_FN("close", docOpenClose, 0, 0),
    JS_FN("getElementById", docGetElementById, 1, 0),
    JS_FN("getElementsByTagName", docGetElementsByTagName, 1, 0),
    JS_FN("getElementsByName", docGetElementsByName, 1, 0),
    JS_FN("createElement", docCreateElement, 1, 0),
    JS_FN("createTextNode", docCreateTextNode, 1, 0),
    JS_FS_END};

// The session's cookies: one jar for the process, as a browser session has.
std::map<std::string, std::string>& cookieJar() {
  // A function-local static, so the jar is made on first use and shared by every window.
  static std::map<std::string, std::string> jar;
  return jar;
}

// The order must match kDocPropNames entry for entry; the index picks both the accessor and its
// name.
enum DocProp { dTitle, dLocation, dUrl, dReferrer, dCookie, dBody, dActiveElement, dAll, dImages, dLinks, dForms,
               dAnchors, dDocumentElement, dReadyState, dPropCount };
constexpr const char* kDocPropNames[dPropCount] = {"title", "location", "URL", "referrer", "cookie", "body",
                                                   "activeElement", "all", "images", "links", "forms", "anchors",
                                                   "documentElement", "readyState"};
template <int N>
bool docGetter(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  ScriptWindow::Impl* impl = implOf(cx);
  if (!impl) return true;
  Document& d = impl->doc();
  switch (static_cast<DocProp>(N)) {
    case dTitle: return returnString(cx, args, d.title());
    // location returns the window's one location object, the same object on every read.
    case dLocation: args.rval().setObject(*impl->locationObject); return true;
    case dUrl: return returnString(cx, args, d.url());
    case dReferrer: return returnString(cx, args, "");
    case dCookie: {
      std::string out;
      // std::map orders the pairs by name, so cookies set as b=2 and then a=1 read back as "a=1;
      // b=2".
      for (const auto& [k, v] : cookieJar()) out += (out.empty() ? "" : "; ") + k + "=" + v;
      return returnString(cx, args, out);
    }
    case dBody: return returnElement(cx, args, d.body());
    case dActiveElement: return returnElement(cx, args, d.activeElement());
    case dAll: return returnCollection(cx, args, d.all());
    case dImages: return returnCollection(cx, args, d.images());
    case dLinks: return returnCollection(cx, args, d.links());
    case dForms: return returnCollection(cx, args, d.forms());
    case dAnchors: return returnCollection(cx, args, d.anchors());
    case dDocumentElement: return returnElement(cx, args, d.documentElement());
    case dReadyState: return returnString(cx, args, impl->loading ? "interactive" : "complete");
    case dPropCount: break;
  }
  return true;
}
template <int N>
bool docSetter(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  args.rval().setUndefined();
  ScriptWindow::Impl* impl = implOf(cx);
  if (!impl) return true;
  // The value is converted for every property, even those that ignore it.
  const std::string v = toUtf8(cx, args.get(0));
  switch (static_cast<DocProp>(N)) {
    case dLocation:
    case dUrl:
      // The text is resolved against the document's URL before navigation. Without a navigate
      // callback the assignment does nothing.
      if (impl->site().navigate) impl->site().navigate(resolveUrl(impl->doc().url(), v));
      break;
    case dTitle:
      // Every TITLE element in the document takes the new text.
      for (Element* t : impl->doc().elementsByTagName("TITLE")) t->setInnerText(v);
      break;
    case dCookie: {
      // "name=value; expires=...; path=/": the pair counts, the rest is
      // for a disk that a session does not write.
      const std::string pair = v.substr(0, v.find(';'));
      // "sid=42; path=/" stores sid = 42. Text with no '=' or with nothing before it, like "=x",
      // is ignored. "a=" stores an empty value, and writing a name again replaces its value.
      const size_t eq = pair.find('=');
      if (eq != std::string::npos && eq > 0) cookieJar()[pair.substr(0, eq)] = pair.substr(eq + 1);
      break;
    }
    // The other document properties take no assignment and raise no error.
    default: break;
  }
  return true;
}
template <size_t... I>
constexpr std::array<JSPropertySpec, sizeof...(I) + 1> docProps(std::index_sequence<I...>) {
  return {JSPropertySpec::nativeAccessors(kDocPropNames[I], JSPROP_ENUMERATE, docGetter<I>, nullptr, docSetter<I>,
                                          nullptr)...,
          JS_PS_END};
}
const auto kDocumentProps = docProps(std::make_index_sequence<dPropCount>());

}  // namespace

// defineDom stores the pointer that is read here. It is null with no current global, or before
// defineDom has run.
ScriptWindow::Impl* implOf(JSContext* cx) {
  JSObject* g = JS::CurrentGlobalOrNull(cx);
  if (!g) return nullptr;
  const JS::Value& v = JS::GetReservedSlot(g, kGlobalImplSlot);
  return v.isUndefined() ? nullptr : static_cast<ScriptWindow::Impl*>(v.toPrivate());
}

// undefined is handled first as "undefined", and null becomes "null" through ToString. A
// conversion that throws is cleared and gives "", so that exception never reaches the script.
std::string toUtf8(JSContext* cx, JS::HandleValue v) {
  if (v.isUndefined()) return "undefined";
  JS::RootedString s(cx, JS::ToString(cx, v));
  if (!s) {
    JS_ClearPendingException(cx);
    return "";
  }
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, s);
  return chars ? std::string(chars.get()) : std::string();
}

// The length is passed explicitly, so the string is copied whole, including any NUL bytes inside
// it.
JSString* fromUtf8(JSContext* cx, const std::string& s) {
  return JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(s.data(), s.size()));
}

// try_emplace gives a new element the next free index in the wrappers array (the first gets 0, the
// next 1), and a known element its old index. If that slot holds no object, as after a failed
// wrap, a new wrapper is made for the same index. A form's wrapper also gets each field under its
// name, or its id when the name is empty; fields with neither are skipped.
JSObject* wrap(JSContext* cx, Element* e) {
  ScriptWindow::Impl* impl = implOf(cx);
  if (!e || !impl) return nullptr;
  auto [it, fresh] = impl->wrapperIndex.try_emplace(e, static_cast<uint32_t>(impl->wrapperIndex.size()));
  JS::RootedValue cached(cx);
  if (!fresh) {
    if (!JS_GetElement(cx, impl->wrappers, it->second, &cached)) return nullptr;
    if (cached.isObject()) return &cached.toObject();
  }
  JS::RootedObject o(cx, JS_NewObjectWithGivenProto(cx, &kElementClass, impl->elementProto));
  if (!o) return nullptr;
  JS::SetReservedSlot(o, 0, JS::PrivateValue(e));
  // A form's fields by name, as old pages reach them (form.user.value).
  if (e->tagName() == "FORM") {
    for (Element* f : e->formElements()) {
      const std::string n = f->name().empty() ? f->id() : f->name();
      JS::RootedObject fo(cx, wrap(cx, f));
      if (!n.empty() && fo && !JS_DefineProperty(cx, o, n.c_str(), fo, JSPROP_ENUMERATE)) return nullptr;
    }
  }
  if (!JS_SetElement(cx, impl->wrappers, it->second, o)) return nullptr;
  return o;
}

// Only element wrappers unwrap; style objects and other values give null.
Element* unwrap(JSContext*, JS::HandleValue v) {
  if (!v.isObject() || JS::GetClass(&v.toObject()) != &kElementClass) return nullptr;
  return slotPointer<Element>(&v.toObject());
}

// Items sit at indexes 0 to n-1, and each item's name and then its id also become named
// properties. The first item to claim a name keeps it, so two radios named r give arr.r as the
// first. Names starting with a digit are skipped, since they would read as array indexes.
JSObject* collection(JSContext* cx, const std::vector<Element*>& items) {
  JS::RootedObject arr(cx, JS::NewArrayObject(cx, items.size()));
  if (!arr) return nullptr;
  for (size_t i = 0; i < items.size(); ++i) {
    JS::RootedObject o(cx, wrap(cx, items[i]));
    if (!o || !JS_SetElement(cx, arr, static_cast<uint32_t>(i), o)) return nullptr;
    for (const std::string& n : {items[i]->name(), items[i]->id()}) {
      if (n.empty() || std::isdigit(static_cast<unsigned char>(n[0]))) continue;
      bool has = false;
      if (!JS_HasOwnProperty(cx, arr, n.c_str(), &has)) return nullptr;
      if (!has && !JS_DefineProperty(cx, arr, n.c_str(), o, JSPROP_ENUMERATE)) return nullptr;
    }
  }
  return arr;
}

// A callable property on the wrapper, as set by el.onclick = f, wins. Otherwise the on-attribute
// is compiled anew on every call as a function named like the attribute, taking one parameter,
// event. A non-callable property is passed over, and a missing attribute gives undefined with
// success.
bool handlerOf(JSContext* cx, JS::HandleObject wrapper, Element* e, const std::string& type,
               JS::MutableHandleValue out) {
  out.setUndefined();
  const std::string name = "on" + type;
  JS::RootedValue set(cx);
  if (wrapper && !JS_GetProperty(cx, wrapper, name.c_str(), &set)) return false;
  if (set.isObject() && JS::IsCallable(&set.toObject())) {
    out.set(set);
    return true;
  }
  if (!e || !e->hasAttribute(name)) return true;
  const std::string code = e->attribute(name);
  ScriptWindow::Impl* impl = implOf(cx);
  // Names in a handler are looked up on the element, its form and the
  // document before the window, as on the platform.
  JS::RootedObjectVector scope(cx);
  // The scope objects are added outermost first, so the element, added last, is searched first,
  // then its form, then the document.
  if (impl && !scope.append(impl->documentObject)) return false;
  if (Element* f = e->form()) {
    JSObject* fo = wrap(cx, f);
    if (!fo || !scope.append(fo)) return false;
  }
  if (wrapper && !scope.append(wrapper)) return false;
  JS::CompileOptions options(cx);
  options.setFileAndLine(e->document().url().c_str(), 1);
  JS::SourceText<mozilla::Utf8Unit> source;
  // The source is borrowed, which is possible because code stays alive until compilation ends.
  if (!source.init(cx, code.data(), code.size(), JS::SourceOwnership::Borrowed)) return false;
  const char* argNames[] = {"event"};
  JSFunction* fn = JS::CompileFunction(cx, scope, options, name.c_str(), 1, argNames, source);
  if (!fn) return false;
  out.setObject(*JS_GetFunctionObject(fn));
  return true;
}

// The Impl pointer goes into the global's slot first, so every native called afterwards finds this
// window; impl must stay alive for as long as the global can run natives. A failure creating or
// defining any object gives false.
bool defineDom(ScriptWindow::Impl& impl) {
  JSContext* cx = impl.cx;
  JS::SetReservedSlot(impl.global, kGlobalImplSlot, JS::PrivateValue(&impl));
  impl.elementProto = JS_NewPlainObject(cx);
  impl.styleProto = JS_NewPlainObject(cx);
  impl.wrappers = JS::NewArrayObject(cx, 0);
  impl.documentObject = JS_NewPlainObject(cx);
  if (!impl.elementProto || !impl.styleProto || !impl.wrappers || !impl.documentObject) return false;
  if (!JS_DefineProperties(cx, impl.elementProto, kElementProps.data()) ||
      !JS_DefineFunctions(cx, impl.elementProto, kElementMethods) ||
      !JS_DefineProperties(cx, impl.styleProto, kStyleProps.data()) ||
      !JS_DefineProperties(cx, impl.documentObject, kDocumentProps.data()) ||
      !JS_DefineFunctions(cx, impl.documentObject, kDocumentMethods))
    return false;
  // document is read-only on the global, so assigning to it does not replace the object.
  return JS_DefineProperty(cx, impl.global, "document", impl.documentObject, JSPROP_ENUMERATE | JSPROP_READONLY);
}

}  // namespace qv::browser::script

namespace qv::browser {

// Forms and images that have a name become properties of the document, as in document.myform. A
// failure on one name is cleared, so it leaves no exception pending and the rest are still
// defined.
void ScriptWindow::Impl::nameElements() {
  JS::RootedObject docObj(cx, documentObject);
  std::vector<Element*> named = doc().forms();
  for (Element* e : doc().images()) named.push_back(e);
  for (Element* e : named) {
    const std::string n = e->name();
    if (n.empty()) continue;
    JS::RootedObject o(cx, script::wrap(cx, e));
    if (!o || !JS_DefineProperty(cx, docObj, n.c_str(), o, JSPROP_ENUMERATE)) JS_ClearPendingException(cx);
  }
}

}  // namespace qv::browser
