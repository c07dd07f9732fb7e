// The event group's page script: unregistering a listener on the page side.
const listeners = window.__internal_unstable_listeners_object_id__
const internals = window.__ORVANE_INTERNALS__

function unregisterListener(event, eventId) {
  const byId = listeners[event]
  if (!byId) return
  const listener = byId[eventId]
  if (!listener) return
  internals.unregisterCallback(listener.handlerId)
  delete byId[eventId]
}

Object.defineProperty(window, '__ORVANE_EVENT_INTERNALS__', {
  value: Object.freeze({ unregisterListener }),
  writable: false,
  enumerable: false,
  configurable: false,
})
