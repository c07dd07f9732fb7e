// Routing for pages that talk to the shell directly: every call record goes to the transport.
;(function () {
  'use strict'
  const internals = window.__ORVANE_INTERNALS__
  Object.defineProperty(internals, 'ipc', {
    value: Object.freeze(function ipc(message) { internals.postMessage(message) }),
    writable: false,
    enumerable: true,
    configurable: false,
  })
})()
