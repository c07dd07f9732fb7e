// The transport: carries each call record to the native side and brings its answer back.
// Rendered once per run: the four upper-case placeholders are filled before any page sees it.
// The invoke key stays inside this closure. Every function and constructor the transport uses
// after the page's own scripts start is captured here first, and every object that holds the key
// has no prototype, so a page that replaces globals or adds getters to Object.prototype never
// sees it.
;(function () {
  'use strict'
  const encodePayload = __ORVANE_ENCODE_FUNCTION__
  const OS_NAME = __ORVANE_OS_NAME__
  const CHANNEL_FETCH_COMMAND = __ORVANE_CHANNEL_FETCH_COMMAND__
  const KEY = __ORVANE_KEY_VALUE__

  const CALLBACK_HEADER = 'Orvane-Callback'
  const ERROR_HEADER = 'Orvane-Error'
  const KEY_HEADER = 'Orvane-Invoke-Key'
  const STATUS_HEADER = 'Orvane-Status'
  const KEY_MEMBER = '__ORVANE_INVOKE_KEY__'
  const RELAY_HELLO = 'orvane-bridge-hello'
  const RELAY_READY = 'orvane-bridge-ready'
  const RELAY_CALL = 'orvane-bridge-call'
  const RELAY_ANSWER = 'orvane-bridge-answer'

  const internals = window.__ORVANE_INTERNALS__
  const apply = Reflect.apply
  const nativeFetch = window.fetch.bind(window)
  const stringify = JSON.stringify
  const parse = JSON.parse
  const encodeComponent = encodeURIComponent
  const warn = console.warn.bind(console)
  const toText = String
  const bytesFrom = Array.from
  const ownEntries = Object.entries
  const isArray = Array.isArray
  const NativeHeaders = Headers
  const NativeUint8Array = Uint8Array
  const NativeArrayBuffer = ArrayBuffer
  const NativeEvent = Event
  const NativeCustomEvent = CustomEvent
  const promiseThen = Promise.prototype.then
  const headersGet = Headers.prototype.get
  const headersEntries = Headers.prototype.entries
  const responseHeaders = Object.getOwnPropertyDescriptor(Response.prototype, 'headers').get
  const responseText = Response.prototype.text
  const responseBytes = Response.prototype.arrayBuffer
  const eventDetail = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get
  const { addEventListener, removeEventListener, dispatchEvent } = EventTarget.prototype
  const createElement = Document.prototype.createElement
  const documentElement = Object.getOwnPropertyDescriptor(Document.prototype, 'documentElement').get
  const appendChild = Node.prototype.appendChild
  const removeChild = Node.prototype.removeChild

  // Other platforms cannot register a custom scheme for fetch and reach the same handler over
  // http; here the scheme is used directly.
  const BASE_URL = OS_NAME === 'windows' || OS_NAME === 'android' ? 'http://ipc.localhost/' : 'ipc://localhost/'

  let blocked = false

  const runCallback = (id, data) => internals.runCallback(id, data)

  function copyHeaders(target, source) {
    if (source === null || typeof source !== 'object') return
    const entries = source instanceof NativeHeaders ? bytesFrom(apply(headersEntries, source, []))
      : isArray(source) ? source : ownEntries(source)
    for (const entry of entries) target[toText(entry[0])] = toText(entry[1])
  }

  function asBytes(body) {
    if (body instanceof NativeArrayBuffer) return new NativeUint8Array(body)
    return new NativeUint8Array(body.buffer, body.byteOffset, body.byteLength)
  }

  // The answer's status field names the callback to run; its content type says how to read the
  // body. A response without the field is a call the native side dropped: nothing runs.
  function readAnswer(response, callback, error) {
    const headers = apply(responseHeaders, response, [])
    const status = apply(headersGet, headers, [STATUS_HEADER])
    if (status !== 'ok' && status !== 'error') return
    const id = status === 'ok' ? callback : error
    const type = toText(apply(headersGet, headers, ['Content-Type']) || '').split(',')[0].split(';')[0].trim().toLowerCase()
    let reading
    if (type === 'application/json') {
      reading = apply(promiseThen, apply(responseText, response, []), [(text) => parse(text)])
    } else if (type === 'text/plain') {
      reading = apply(responseText, response, [])
    } else {
      reading = apply(responseBytes, response, [])
    }
    apply(promiseThen, reading, [(value) => runCallback(id, value), (failure) => runCallback(error, toText(failure))])
  }

  function sendPrimary(cmd, callback, error, payload, options) {
    const { contentType, body } = encodePayload(payload)
    const headers = { __proto__: null }
    copyHeaders(headers, options && options.headers)
    headers['Content-Type'] = contentType
    headers[CALLBACK_HEADER] = toText(callback)
    headers[ERROR_HEADER] = toText(error)
    headers[KEY_HEADER] = KEY
    const request = nativeFetch(BASE_URL + encodeComponent(cmd), { __proto__: null, method: 'POST', body, headers })
    apply(promiseThen, request, [
      (response) => readAnswer(response, callback, error),
      (failure) => {
        // The ChannelFetchCommand has no other way in; anything else moves to the message
        // channel for the rest of this document.
        if (cmd === CHANNEL_FETCH_COMMAND) {
          runCallback(error, toText(failure))
          return
        }
        if (!blocked) {
          blocked = true
          warn('[orvane] A bridge request on the ipc: scheme failed (' + toText(failure) +
            '); this page sends its bridge calls through the script-message channel from now on.')
        }
        sendFallback(cmd, callback, error, payload, options)
      },
    ])
  }

  function sendFallback(cmd, callback, error, payload, options) {
    const { contentType, body } = encodePayload(payload)
    const sentOptions = { __proto__: null }
    if (options !== null && typeof options === 'object') {
      for (const [name, value] of ownEntries(options)) sentOptions[name] = value
    }
    const headers = { __proto__: null }
    copyHeaders(headers, options && options.headers)
    headers['Content-Type'] = contentType
    sentOptions.headers = headers
    sentOptions.customProtocolIpcBlocked = blocked
    const payloadText = typeof body === 'string' ? body : stringify(bytesFrom(asBytes(body)))
    ipc.postMessage('{"cmd":' + stringify(toText(cmd)) + ',"callback":' + stringify(callback) +
      ',"error":' + stringify(error) + ',"payload":' + payloadText + ',"options":' + stringify(sentOptions) +
      ',"' + KEY_MEMBER + '":' + stringify(KEY) + '}')
  }

  function postMessage(message) {
    const { cmd, callback, error, payload, options } = message
    if (blocked && cmd !== CHANNEL_FETCH_COMMAND) sendFallback(cmd, callback, error, payload, options)
    else sendPrimary(cmd, callback, error, payload, options)
  }

  // The message channel. WebKitGTK tells the native side nothing about who posted a script
  // message, so the handler lives in the bridge's own script world, whose relay script adds the
  // sender's real location. The two worlds talk through events on a node the page never sees,
  // handed over in a handshake that is over before any page script runs: one attempt now, and
  // one more when the relay script announces itself, in case it runs after this one. Later
  // announcements can only come from the page and are not listened to.
  let relay = null

  function connectRelay() {
    const root = apply(documentElement, document, [])
    if (relay !== null || !root) return
    const node = apply(createElement, document, ['orvane-bridge-relay'])
    apply(appendChild, root, [node])
    const adopted = !apply(dispatchEvent, node, [new NativeEvent(RELAY_HELLO, { __proto__: null, bubbles: true, cancelable: true })])
    apply(removeChild, root, [node])
    if (!adopted) return
    relay = node
    apply(addEventListener, node, [RELAY_ANSWER, onRelayAnswer])
  }

  function onRelayReady() {
    apply(removeEventListener, window, [RELAY_READY, onRelayReady, true])
    connectRelay()
  }

  function onRelayAnswer(event) {
    const answer = parse(toText(apply(eventDetail, event, [])))
    if (typeof answer.id !== 'number') return
    runCallback(answer.id, answer.kind === 'bytes' ? new NativeUint8Array(answer.body).buffer : answer.body)
  }

  connectRelay()
  if (relay === null) apply(addEventListener, window, [RELAY_READY, onRelayReady, true])

  const ipc = Object.freeze({
    postMessage: function postMessage(message) {
      if (relay === null) return
      apply(dispatchEvent, relay, [new NativeCustomEvent(RELAY_CALL, { __proto__: null, detail: toText(message) })])
    },
  })
  Object.defineProperty(window, 'ipc', { value: ipc, writable: false, enumerable: false, configurable: false })
  Object.defineProperty(internals, 'postMessage', { value: postMessage, writable: false, enumerable: true, configurable: false })
})()
