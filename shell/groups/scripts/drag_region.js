// Window dragging from page markup. An element with the attribute below is a drag area:
// "" or "true" counts presses on the element itself, "deep" presses anywhere inside it, and
// "false" blocks dragging for the element and everything around it. Walking up from the press,
// the first element that decides wins; a clickable element without the attribute blocks.
// A single left press asks the shell to start a window drag; a double click released where it
// was pressed asks it to toggle maximising.
const ATTRIBUTE = "data-orvane-drag-region";
const invoke = window.__ORVANE_INTERNALS__.invoke;
const CLICKABLE_TAGS = new Set(["A", "BUTTON", "INPUT", "SELECT", "TEXTAREA", "LABEL", "SUMMARY"]);
const CLICKABLE_ROLES = new Set(["button", "link", "menuitem", "tab", "checkbox", "radio", "switch", "option"]);

function isClickable(element) {
  if (CLICKABLE_TAGS.has(element.tagName)) return true;
  const editable = element.getAttribute("contenteditable");
  if (editable !== null && editable.toLowerCase() !== "false") return true;
  const tabindex = element.getAttribute("tabindex");
  if (tabindex !== null && tabindex.trim() !== "-1") return true;
  const role = element.getAttribute("role");
  return role !== null && CLICKABLE_ROLES.has(role.trim().toLowerCase());
}

function isDragArea(event) {
  const path = event.composedPath();
  for (let depth = 0; depth < path.length; depth++) {
    const element = path[depth];
    if (!(element instanceof Element)) continue;
    const value = element.getAttribute(ATTRIBUTE);
    if (value === "false") return false;
    if (value === "deep") return true;
    if (value === "" || value === "true") {
      if (depth === 0) return true;
      continue; // covers only presses on itself; an outer element may still decide
    }
    if (isClickable(element)) return false;
  }
  return false;
}

function ask(command) {
  // Refusals are the shell's answer, not a page error.
  invoke(command).catch(() => {});
}

let doublePress = null; // where the second press of a double click went down

window.addEventListener(
  "mousedown",
  (event) => {
    doublePress = null;
    if (event.button !== 0 || !isDragArea(event)) return;
    if (event.detail === 2) {
      doublePress = { x: event.screenX, y: event.screenY };
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    ask("plugin:window|start_dragging");
  },
  true,
);

window.addEventListener(
  "mousemove",
  (event) => {
    if (doublePress && (event.screenX !== doublePress.x || event.screenY !== doublePress.y)) doublePress = null;
  },
  true,
);

window.addEventListener(
  "mouseup",
  (event) => {
    const pressed = doublePress;
    doublePress = null;
    if (!pressed || event.button !== 0) return;
    if (event.screenX !== pressed.x || event.screenY !== pressed.y || !isDragArea(event)) return;
    ask("plugin:window|internal_toggle_maximize");
  },
  true,
);
