// Runs in the bridge's own script world in every frame, out of reach of page scripts. Forwards
// the page's script messages to the native "ipc" handler together with where they really come
// from (this frame's URL and whether it is the top frame), and hands the answers back. The
// transport in the page's world gives us the private node to talk over; see transport.js.
;(function () {
  'use strict'
  const handler = window.webkit.messageHandlers.ipc
  const post = handler.postMessage.bind(handler)
  let relay = null

  function onCall(event) {
    const message = event.detail
    if (typeof message !== 'string') return
    const envelope = JSON.stringify({ message, url: location.href, topFrame: window.top === window })
    post(envelope).then((answer) => {
      if (typeof answer === 'string') relay.dispatchEvent(new CustomEvent('orvane-bridge-answer', { detail: answer }))
    }, () => {})
  }

  function onHello(event) {
    if (relay !== null) return
    event.preventDefault()
    event.stopImmediatePropagation()
    relay = event.target
    window.removeEventListener('orvane-bridge-hello', onHello, true)
    relay.addEventListener('orvane-bridge-call', onCall)
  }

  window.addEventListener('orvane-bridge-hello', onHello, true)
  window.dispatchEvent(new Event('orvane-bridge-ready'))
})()
