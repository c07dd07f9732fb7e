// window.print asks the shell to print. The answer is the shell's: where printing is not
// granted, the returned promise rejects and nothing opens.
const invoke = window.__ORVANE_INTERNALS__.invoke;
Object.defineProperty(window, "print", {
  value: function print() {
    return invoke("plugin:webview|print");
  },
  writable: true,
  configurable: true,
});
