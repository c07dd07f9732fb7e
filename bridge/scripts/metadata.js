// Third page script: which window and web view this page lives in.
;(function () {
  'use strict'
  const metadata = Object.freeze({
    currentWindow: Object.freeze({ label: __ORVANE_WINDOW_LABEL__ }),
    currentWebview: Object.freeze({ label: __ORVANE_WEBVIEW_LABEL__ }),
  })
  Object.defineProperty(window.__ORVANE_INTERNALS__, 'metadata', { value: metadata, writable: false, enumerable: true, configurable: false })
})()
