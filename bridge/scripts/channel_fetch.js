// A channel message handed over by reference: collect it, then hand it to the channel.
;(function (internals) {
  internals.invoke(__ORVANE_CHANNEL_FETCH_COMMAND__, {}, { headers: { 'Orvane-Channel-Id': __ORVANE_FETCH_ID__ } }).then(
    (message) => internals.runCallback(__ORVANE_CHANNEL_ID__, { index: __ORVANE_INDEX__, message }),
    (failure) => console.warn('[orvane] A channel message could not be collected: ' + failure))
})(window.__ORVANE_INTERNALS__)
