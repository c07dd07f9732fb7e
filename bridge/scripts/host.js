// First of the page scripts: the host flag, and the internals object every later script fills in.
;(function () {
  'use strict'
  const fixed = (value) => ({ value, writable: false, enumerable: false, configurable: false })
  Object.defineProperty(window, '__ORVANE_HOST__', fixed(true))
  const existing = window.__ORVANE_INTERNALS__
  if (typeof existing !== 'object' || existing === null) {
    const internals = {}
    Object.defineProperty(internals, 'plugins', { value: {}, writable: false, enumerable: true, configurable: false })
    Object.defineProperty(window, '__ORVANE_INTERNALS__', fixed(internals))
  }
})()
