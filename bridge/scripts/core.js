// Fourth page script (after the routing piece in the same block): the callback registry,
// invoke, convertFileSrc and the event-delivery function the shell calls.
;(function () {
  'use strict'
  const internals = window.__ORVANE_INTERNALS__
  const apply = Reflect.apply
  const warn = console.warn.bind(console)
  const randomValues = crypto.getRandomValues.bind(crypto)
  const encodeComponent = encodeURIComponent
  const { get: mapGet, set: mapSet, has: mapHas, delete: mapDelete } = Map.prototype
  const nativeSetInterval = setInterval
  const nativeClearInterval = clearInterval

  const define = (target, name, value) =>
    Object.defineProperty(target, name, { value, writable: false, enumerable: true, configurable: false })
  const fixedGlobal = (name, value) =>
    Object.defineProperty(window, name, { value, writable: false, enumerable: false, configurable: false })

  function deepFreeze(value) {
    for (const member of Object.values(value)) {
      if (member !== null && typeof member === 'object') deepFreeze(member)
    }
    return Object.freeze(value)
  }
  define(internals, '__ORVANE_PATTERN__', deepFreeze({ pattern: __ORVANE_PATTERN_NAME__ }))

  const callbacks = new Map()

  function transformCallback(callback, once = false) {
    const slot = new Uint32Array(1)
    let id
    do {
      id = randomValues(slot)[0]
    } while (apply(mapHas, callbacks, [id]))
    const run = once
      ? (data) => {
          apply(mapDelete, callbacks, [id])
          return callback && callback(data)
        }
      : callback
    apply(mapSet, callbacks, [id, run])
    return id
  }

  function unregisterCallback(id) {
    apply(mapDelete, callbacks, [id])
  }

  function runCallback(id, data) {
    const callback = apply(mapGet, callbacks, [id])
    if (typeof callback === 'function') {
      callback(data)
    } else {
      warn('[orvane] No callback is registered under id ' + id +
        '; the page was probably reloaded while a command was still running.')
    }
  }

  // Calls made while the routing function is not there yet wait here and go out in order.
  const queue = []
  let poller = null

  function flushQueue() {
    if (typeof internals.ipc !== 'function') return
    nativeClearInterval(poller)
    poller = null
    while (queue.length > 0) internals.ipc(queue.shift())
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((result) => {
        resolve(result)
        unregisterCallback(error)
      }, true)
      const error = transformCallback((failure) => {
        reject(failure)
        unregisterCallback(callback)
      }, true)
      const message = { cmd, callback, error, payload, options }
      if (typeof internals.ipc === 'function' && queue.length === 0) {
        internals.ipc(message)
      } else {
        queue.push(message)
        if (poller === null) poller = nativeSetInterval(flushQueue, 50)
      }
    })
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    return protocol + '://localhost/' + encodeComponent(filePath)
  }

  define(internals, 'callbacks', callbacks)
  define(internals, 'transformCallback', transformCallback)
  define(internals, 'unregisterCallback', unregisterCallback)
  define(internals, 'runCallback', runCallback)
  define(internals, 'invoke', invoke)
  define(internals, 'convertFileSrc', convertFileSrc)

  // Listeners by event name, then by event id: { handlerId }. The page-side listen functions
  // fill it; the shell delivers an event by calling the function below with the ids it chose.
  const listeners = Object.create(null)
  fixedGlobal('__internal_unstable_listeners_object_id__', listeners)
  fixedGlobal('__internal_unstable_listeners_function_id__', function deliverEvent(event, ids) {
    const byId = listeners[event.event]
    if (!byId) return
    for (const id of ids) {
      const listener = byId[id]
      if (!listener) continue
      runCallback(listener.handlerId, { event: event.event, payload: event.payload, id })
    }
  })
})()
