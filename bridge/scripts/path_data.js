// The path group's page script: this system's path separator and path-list delimiter.
Object.defineProperty(window.__ORVANE_INTERNALS__.plugins, 'path', {
  value: Object.freeze({ sep: '/', delimiter: ':' }),
  writable: false,
  enumerable: true,
  configurable: false,
})
