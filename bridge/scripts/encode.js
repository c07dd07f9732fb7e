function encodeIpcPayload(payload) {
  // Binary data travels as it is; everything else as JSON text, with the few values JSON cannot
  // express made into plain data first.
  if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload)) {
    return { contentType: 'application/octet-stream', body: payload }
  }
  if (Array.isArray(payload)) {
    return { contentType: 'application/octet-stream', body: Uint8Array.from(payload) }
  }
  const body = JSON.stringify(payload, function replaceForIpc(key, value) {
    if (value !== null && typeof value === 'object' && typeof value.__ORVANE_TO_IPC__ === 'function') {
      return value.__ORVANE_TO_IPC__()
    }
    if (value instanceof Map) return Object.fromEntries(value)
    if (value instanceof Uint8Array) return Array.from(value)
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value))
    return value
  })
  return { contentType: 'application/json', body: body === undefined ? '{}' : body }
}
