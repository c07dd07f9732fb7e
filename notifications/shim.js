// Replaces the page's Notification constructor with one that asks the native notification
// service through the bridge. Top-level documents only: embedded frames keep the engine's own.
(function () {
  'use strict';

  if (window.self !== window.top) return;

  // Start-up writes true here on a desktop that refuses notifications to every application.
  const ALWAYS_DENIED = __ORVANE_NOTIFICATIONS_ALWAYS_DENIED__;

  // Taken now, before any page script could get at the globals.
  const internals = window.__ORVANE_INTERNALS__;
  const bridgeInvoke = internals.invoke;

  function sendCommand(cmd, args = {}, options) {
    return bridgeInvoke(cmd, args, options);
  }

  let permissionValue = 'default';
  let updating = false;

  function setPermission(value) {
    updating = true;
    try {
      Notification.permission = value;
    } finally {
      updating = false;
    }
  }

  function toPermission(answer) {
    return answer === 'prompt' || answer === 'prompt-with-rationale' ? 'default' : answer;
  }

  // Callable with or without `new`; returns nothing of its own, so `new` gives an empty object.
  function Notification(title, options) {
    const request = options || {};
    // Strict mode: on a frozen object (one given to an earlier notification) this throws.
    request.title = title;
    // The body of an async function runs at once up to its first await, so the object is frozen
    // before the constructor returns; a failed call ends as this promise's rejection.
    (async function () {
      Object.freeze(request);
      await sendCommand('plugin:notification|notify', { options: request });
    })();
  }

  Notification.requestPermission = function requestPermission() {
    return sendCommand('plugin:notification|request_permission').then(function (answer) {
      setPermission(toPermission(answer));
      return answer;
    });
  };

  Object.defineProperty(Notification, 'permission', {
    enumerable: true,
    get: function () {
      return permissionValue;
    },
    set: function (value) {
      if (!updating) throw new Error('Readonly property');
      permissionValue = value;
    },
  });

  window.Notification = Notification;

  // Not awaited: until it answers the page reads "default". A refusal stays unhandled.
  (ALWAYS_DENIED ? Promise.resolve(false) : sendCommand('plugin:notification|is_permission_granted')).then(
    function (granted) {
      setPermission(granted === null ? 'default' : granted ? 'granted' : 'denied');
    }
  );
})();
