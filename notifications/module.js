// The `notification` member of the page API object: notification helpers and constants over the
// bridge. Added only when the page API object exists.
(function () {
  'use strict';

  const api = window.__ORVANE__;
  const internals = window.__ORVANE_INTERNALS__;
  if (!api || !internals) return;

  // Calls go to the bridge itself, not through the page API's replaceable wrappers.
  function invoke(cmd, args = {}, options) {
    return internals.invoke(cmd, args, options);
  }

  // The page API's bridge channel: delivers the service's numbered messages to `handler` in order.
  const Channel = api.core.Channel;

  async function addListener(event, handler) {
    const channel = new Channel(handler);
    await invoke('plugin:notification|register_listener', { event: event, handler: channel });
    return {
      unregister: function () {
        return invoke('plugin:notification|remove_listener', { event: event, channelId: channel.id });
      },
    };
  }

  const Importance = {};
  Importance[(Importance.None = 0)] = 'None';
  Importance[(Importance.Min = 1)] = 'Min';
  Importance[(Importance.Low = 2)] = 'Low';
  Importance[(Importance.Default = 3)] = 'Default';
  Importance[(Importance.High = 4)] = 'High';

  const Visibility = {};
  Visibility[(Visibility.Secret = -1)] = 'Secret';
  Visibility[(Visibility.Private = 0)] = 'Private';
  Visibility[(Visibility.Public = 1)] = 'Public';

  const ScheduleEvery = {
    Year: 'year',
    Month: 'month',
    TwoWeeks: 'twoWeeks',
    Week: 'week',
    Day: 'day',
    Hour: 'hour',
    Minute: 'minute',
    Second: 'second',
  };

  // The shapes "notify" accepts as `schedule`; the unused keys stay undefined so JSON drops them.
  const Schedule = {
    at: function (date, repeating = false, allowWhileIdle = false) {
      return {
        at: { date: date, repeating: repeating, allowWhileIdle: allowWhileIdle },
        interval: undefined,
        every: undefined,
      };
    },
    interval: function (interval, allowWhileIdle = false) {
      return { at: undefined, interval: { interval: interval, allowWhileIdle: allowWhileIdle }, every: undefined };
    },
    every: function (interval, count, allowWhileIdle = false) {
      return {
        at: undefined,
        interval: undefined,
        every: { interval: interval, count: count, allowWhileIdle: allowWhileIdle },
      };
    },
  };

  function sendNotification(options) {
    if (typeof options === 'string') new window.Notification(options);
    else new window.Notification(options.title, options);
  }

  function requestPermission() {
    return window.Notification.requestPermission();
  }

  async function isPermissionGranted() {
    if (window.Notification.permission !== 'default') return window.Notification.permission === 'granted';
    return invoke('plugin:notification|is_permission_granted');
  }

  const notification = {
    Importance: Importance,
    Visibility: Visibility,
    ScheduleEvery: ScheduleEvery,
    Schedule: Schedule,
    sendNotification: sendNotification,
    requestPermission: requestPermission,
    isPermissionGranted: isPermissionGranted,
    active: function () {
      return invoke('plugin:notification|get_active');
    },
    pending: function () {
      return invoke('plugin:notification|get_pending');
    },
    cancel: function (notifications) {
      return invoke('plugin:notification|cancel', { notifications: notifications });
    },
    cancelAll: function () {
      return invoke('plugin:notification|cancel');
    },
    removeActive: function (notifications) {
      return invoke('plugin:notification|remove_active', { notifications: notifications });
    },
    removeAllActive: function () {
      return invoke('plugin:notification|remove_active');
    },
    registerActionTypes: function (types) {
      return invoke('plugin:notification|register_action_types', { types: types });
    },
    createChannel: function (channel) {
      return invoke('plugin:notification|create_channel', Object.assign({}, channel));
    },
    removeChannel: function (id) {
      return invoke('plugin:notification|delete_channel', { id: id });
    },
    // The table knows no command of this name, so the permission check refuses it.
    channels: function () {
      return invoke('plugin:notification|listChannels');
    },
    onAction: function (handler) {
      return addListener('actionPerformed', handler);
    },
    onNotificationReceived: function (handler) {
      return addListener('notification', handler);
    },
  };

  Object.defineProperty(api, 'notification', { value: notification, writable: false, enumerable: false });
})();
