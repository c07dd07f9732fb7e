// The global page API: convenience wrappers over bridge commands, grouped by area. A wrapper
// builds the arguments of one command and invokes it; whether the call succeeds is for the
// permission table to say.
;(function () {
  'use strict'
  const internals = window.__ORVANE_INTERNALS__
  const listeners = window.__internal_unstable_listeners_object_id__
  const SERIALIZE_TO_IPC = '__ORVANE_TO_IPC__'

  // What a page's own tests may put in place of the native side. It only changes what these
  // wrappers do; the bridge underneath stays as it is.
  const mockState = { ipc: null, windows: null, convertFileSrcOs: null }

  // ---- core -------------------------------------------------------------------------------

  function invoke(cmd, args = {}, options) {
    const mocked = mockState.ipc
    if (mocked !== null) return new Promise((resolve) => resolve(mocked(cmd, args, options)))
    return internals.invoke(cmd, args, options)
  }

  function transformCallback(callback, once = false) {
    return internals.transformCallback(callback, once)
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    const os = mockState.convertFileSrcOs
    if (os === 'windows' || os === 'android') return 'http://' + protocol + '.localhost/' + encodeURIComponent(filePath)
    return internals.convertFileSrc(filePath, protocol)
  }

  function isHost() {
    return window.__ORVANE_HOST__ === true
  }

  // A sequence of messages from one native command, handed on in index order. Items that come
  // early wait for the ones before them; the end item may also come early.
  class Channel {
    #onmessage = () => {}
    #nextIndex = 0
    #waiting = new Map()
    #endIndex = null

    constructor(onmessage) {
      if (typeof onmessage === 'function') this.#onmessage = onmessage
      this.id = transformCallback((item) => this.#receive(item))
    }

    #receive(item) {
      const index = item.index
      if (typeof index !== 'number' || index < this.#nextIndex) return
      if ('end' in item) {
        if (index === this.#nextIndex) this.cleanupCallback()
        else this.#endIndex = index
        return
      }
      if (index !== this.#nextIndex) {
        this.#waiting.set(index, item.message)
        return
      }
      const ready = [item.message]
      this.#nextIndex += 1
      while (this.#waiting.has(this.#nextIndex)) {
        ready.push(this.#waiting.get(this.#nextIndex))
        this.#waiting.delete(this.#nextIndex)
        this.#nextIndex += 1
      }
      if (this.#endIndex !== null && this.#nextIndex >= this.#endIndex) this.cleanupCallback()
      for (const message of ready) this.#onmessage(message)
    }

    cleanupCallback() {
      internals.unregisterCallback(this.id)
    }

    set onmessage(handler) {
      this.#onmessage = handler
    }

    get onmessage() {
      return this.#onmessage
    }

    [SERIALIZE_TO_IPC]() {
      return '__CHANNEL__:' + this.id
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC]()
    }
  }

  // A native object the page holds by its resource id.
  class Resource {
    #rid

    constructor(rid) {
      this.#rid = rid
    }

    get rid() {
      return this.#rid
    }

    async close() {
      return invoke('plugin:resources|close', { rid: this.rid })
    }

    [SERIALIZE_TO_IPC]() {
      return this.rid
    }
  }

  class PluginListener {
    constructor(plugin, event, channelId) {
      this.plugin = plugin
      this.event = event
      this.channelId = channelId
    }

    async unregister() {
      return invoke('plugin:' + this.plugin + '|remove_listener', { event: this.event, channelId: this.channelId })
    }
  }

  async function addPluginListener(plugin, event, callback) {
    const handler = new Channel(callback)
    await invoke('plugin:' + plugin + '|register_listener', { event, handler })
    return new PluginListener(plugin, event, handler.id)
  }

  const core = {
    SERIALIZE_TO_IPC,
    Channel,
    PluginListener,
    Resource,
    addPluginListener,
    convertFileSrc,
    invoke,
    isHost,
    transformCallback,
  }

  // ---- dpi --------------------------------------------------------------------------------

  class LogicalSize {
    constructor(width, height) {
      this.type = 'Logical'
      this.width = width
      this.height = height
    }
    toLogical() { return this }
    toPhysical(scaleFactor) { return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor) }
    [SERIALIZE_TO_IPC]() { return { width: this.width, height: this.height } }
    toJSON() { return this[SERIALIZE_TO_IPC]() }
  }

  class PhysicalSize {
    constructor(width, height) {
      this.type = 'Physical'
      this.width = width
      this.height = height
    }
    toLogical(scaleFactor) { return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor) }
    toPhysical() { return this }
    [SERIALIZE_TO_IPC]() { return { width: this.width, height: this.height } }
    toJSON() { return this[SERIALIZE_TO_IPC]() }
  }

  class LogicalPosition {
    constructor(x, y) {
      this.type = 'Logical'
      this.x = x
      this.y = y
    }
    toLogical() { return this }
    toPhysical(scaleFactor) { return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor) }
    [SERIALIZE_TO_IPC]() { return { x: this.x, y: this.y } }
    toJSON() { return this[SERIALIZE_TO_IPC]() }
  }

  class PhysicalPosition {
    constructor(x, y) {
      this.type = 'Physical'
      this.x = x
      this.y = y
    }
    toLogical(scaleFactor) { return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor) }
    toPhysical() { return this }
    [SERIALIZE_TO_IPC]() { return { x: this.x, y: this.y } }
    toJSON() { return this[SERIALIZE_TO_IPC]() }
  }

  // A size or position of either kind, sent with its kind so the native side knows the unit.
  class Size {
    constructor(size) { this.size = size }
    toLogical(scaleFactor) { return this.size.toLogical(scaleFactor) }
    toPhysical(scaleFactor) { return this.size.toPhysical(scaleFactor) }
    [SERIALIZE_TO_IPC]() { return { [this.size.type]: { width: this.size.width, height: this.size.height } } }
    toJSON() { return this[SERIALIZE_TO_IPC]() }
  }

  class Position {
    constructor(position) { this.position = position }
    toLogical(scaleFactor) { return this.position.toLogical(scaleFactor) }
    toPhysical(scaleFactor) { return this.position.toPhysical(scaleFactor) }
    [SERIALIZE_TO_IPC]() { return { [this.position.type]: { x: this.position.x, y: this.position.y } } }
    toJSON() { return this[SERIALIZE_TO_IPC]() }
  }

  const asSize = (value) => (value instanceof Size || value == null ? value : new Size(value))
  const asPosition = (value) => (value instanceof Position || value == null ? value : new Position(value))
  const physicalSize = (value) => new PhysicalSize(value.width, value.height)
  const physicalPosition = (value) => new PhysicalPosition(value.x, value.y)

  const dpi = { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize, Position, Size }

  // ---- event ------------------------------------------------------------------------------

  const ShellEvent = Object.freeze({
    WINDOW_CREATED: 'orvane://window-created',
    WINDOW_RESIZED: 'orvane://resize',
    WINDOW_MOVED: 'orvane://move',
    WINDOW_CLOSE_REQUESTED: 'orvane://close-requested',
    WINDOW_DESTROYED: 'orvane://destroyed',
    WINDOW_FOCUS: 'orvane://focus',
    WINDOW_BLUR: 'orvane://blur',
    WINDOW_SCALE_FACTOR_CHANGED: 'orvane://scale-change',
    WINDOW_THEME_CHANGED: 'orvane://theme-changed',
    DRAG_ENTER: 'orvane://drag-enter',
    DRAG_OVER: 'orvane://drag-over',
    DRAG_DROP: 'orvane://drag-drop',
    DRAG_LEAVE: 'orvane://drag-leave',
  })

  const toTarget = (target) => (typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target ?? { kind: 'Any' })

  async function unlistenEvent(event, eventId) {
    window.__ORVANE_EVENT_INTERNALS__.unregisterListener(event, eventId)
    return invoke('plugin:event|unlisten', { event, eventId })
  }

  async function listen(event, handler, options = {}) {
    const handlerId = transformCallback(handler)
    let eventId
    try {
      eventId = await invoke('plugin:event|listen', { event, target: toTarget(options.target), handler: handlerId })
    } catch (failure) {
      internals.unregisterCallback(handlerId)
      throw failure
    }
    if (!listeners[event]) listeners[event] = Object.create(null)
    listeners[event][eventId] = { handlerId }
    return () => unlistenEvent(event, eventId)
  }

  async function once(event, handler, options) {
    const unlisten = await listen(event, (received) => {
      unlisten()
      handler(received)
    }, options)
    return unlisten
  }

  async function emit(event, payload) {
    await invoke('plugin:event|emit', { event, payload })
  }

  async function emitTo(target, event, payload) {
    await invoke('plugin:event|emit_to', { target: toTarget(target), event, payload })
  }

  const event = { ShellEvent, emit, emitTo, listen, once }

  // ---- image ------------------------------------------------------------------------------

  class Image extends Resource {
    static async new(rgba, width, height) {
      return new Image(await invoke('plugin:image|new', { rgba, width, height }))
    }
    static async fromBytes(bytes) {
      return new Image(await invoke('plugin:image|from_bytes', { bytes }))
    }
    static async fromPath(path) {
      return new Image(await invoke('plugin:image|from_path', { path }))
    }
    async rgba() {
      return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }))
    }
    async size() {
      return invoke('plugin:image|size', { rid: this.rid })
    }
  }

  const image = { Image }

  // ---- app --------------------------------------------------------------------------------

  const app = {
    getVersion: () => invoke('plugin:app|version'),
    getName: () => invoke('plugin:app|name'),
    getShellVersion: () => invoke('plugin:app|shell_version'),
    getIdentifier: () => invoke('plugin:app|identifier'),
    getBundleType: () => invoke('plugin:app|bundle_type'),
    supportsMultipleWindows: () => invoke('plugin:app|supports_multiple_windows'),
    hide: () => invoke('plugin:app|app_hide'),
    show: () => invoke('plugin:app|app_show'),
    setTheme: (theme) => invoke('plugin:app|set_app_theme', { theme }),
    setDockVisibility: (visible) => invoke('plugin:app|set_dock_visibility', { visible }),
    fetchDataStoreIdentifiers: () => invoke('plugin:app|fetch_data_store_identifiers'),
    removeDataStore: (uuid) => invoke('plugin:app|remove_data_store', { uuid }),
    defaultWindowIcon: async () => {
      const rid = await invoke('plugin:app|default_window_icon')
      return rid === null ? null : new Image(rid)
    },
    onBackButtonPress: (handler) => addPluginListener('app', 'back-button', handler),
  }

  // ---- path -------------------------------------------------------------------------------

  const BaseDirectory = Object.freeze({
    Audio: 1, Cache: 2, Config: 3, Data: 4, LocalData: 5, Document: 6, Download: 7, Picture: 8,
    Public: 9, Video: 10, Resource: 11, Temp: 12, AppConfig: 13, AppData: 14, AppLocalData: 15,
    AppCache: 16, AppLog: 17, Desktop: 18, Executable: 19, Font: 20, Home: 21, Runtime: 22, Template: 23,
  })

  const path = {
    BaseDirectory,
    sep: () => internals.plugins.path.sep,
    delimiter: () => internals.plugins.path.delimiter,
    resolveResource: (resourcePath) =>
      invoke('plugin:path|resolve_directory', { directory: BaseDirectory.Resource, path: resourcePath }),
    resolve: (...paths) => invoke('plugin:path|resolve', { paths }),
    normalize: (filePath) => invoke('plugin:path|normalize', { path: filePath }),
    join: (...paths) => invoke('plugin:path|join', { paths }),
    dirname: (filePath) => invoke('plugin:path|dirname', { path: filePath }),
    extname: (filePath) => invoke('plugin:path|extname', { path: filePath }),
    basename: (filePath, ext) => invoke('plugin:path|basename', { path: filePath, ext }),
    isAbsolute: (filePath) => invoke('plugin:path|is_absolute', { path: filePath }),
  }
  for (const name of Object.keys(BaseDirectory)) {
    const functionName = name.charAt(0).toLowerCase() + name.slice(1) + 'Dir'
    path[functionName] = () => invoke('plugin:path|resolve_directory', { directory: BaseDirectory[name] })
  }

  // ---- window -----------------------------------------------------------------------------

  const currentLabels = () => mockState.windows ?? {
    window: internals.metadata.currentWindow.label,
    webview: internals.metadata.currentWebview.label,
  }

  class CloseRequestedEvent {
    #preventDefault = false
    constructor(received) {
      this.event = received.event
      this.id = received.id
    }
    preventDefault() { this.#preventDefault = true }
    isPreventDefault() { return this.#preventDefault }
  }

  const mapMonitor = (monitor) => monitor && {
    ...monitor,
    position: monitor.position && physicalPosition(monitor.position),
    size: monitor.size && physicalSize(monitor.size),
  }

  // Commands of the window group that take only the window's label, with how to read each answer.
  const windowQueries = {
    scaleFactor: ['scale_factor'],
    innerPosition: ['inner_position', physicalPosition],
    outerPosition: ['outer_position', physicalPosition],
    innerSize: ['inner_size', physicalSize],
    outerSize: ['outer_size', physicalSize],
    isFullscreen: ['is_fullscreen'],
    isMinimized: ['is_minimized'],
    isMaximized: ['is_maximized'],
    isFocused: ['is_focused'],
    isDecorated: ['is_decorated'],
    isResizable: ['is_resizable'],
    isMaximizable: ['is_maximizable'],
    isMinimizable: ['is_minimizable'],
    isClosable: ['is_closable'],
    isVisible: ['is_visible'],
    isEnabled: ['is_enabled'],
    isAlwaysOnTop: ['is_always_on_top'],
    title: ['title'],
    theme: ['theme'],
    activityName: ['activity_name'],
    sceneIdentifier: ['scene_identifier'],
    currentMonitor: ['current_monitor', mapMonitor],
    primaryMonitor: ['primary_monitor', mapMonitor],
    availableMonitors: ['available_monitors', (monitors) => monitors.map(mapMonitor)],
    cursorPosition: ['cursor_position', physicalPosition],
    center: ['center'],
    close: ['close'],
    destroy: ['destroy'],
    hide: ['hide'],
    show: ['show'],
    maximize: ['maximize'],
    minimize: ['minimize'],
    unmaximize: ['unmaximize'],
    unminimize: ['unminimize'],
    toggleMaximize: ['toggle_maximize'],
    internalToggleMaximize: ['internal_toggle_maximize'],
    startDragging: ['start_dragging'],
    setFocus: ['set_focus'],
  }

  // Commands of the window group that take the label and one value, with how to send the value.
  const windowSetters = {
    setTitle: ['set_title'],
    setResizable: ['set_resizable'],
    setMaximizable: ['set_maximizable'],
    setMinimizable: ['set_minimizable'],
    setClosable: ['set_closable'],
    setDecorations: ['set_decorations'],
    setShadow: ['set_shadow'],
    setAlwaysOnTop: ['set_always_on_top'],
    setAlwaysOnBottom: ['set_always_on_bottom'],
    setContentProtected: ['set_content_protected'],
    setFullscreen: ['set_fullscreen'],
    setSimpleFullscreen: ['set_simple_fullscreen'],
    setFocusable: ['set_focusable'],
    setEnabled: ['set_enabled'],
    setSkipTaskbar: ['set_skip_taskbar'],
    setCursorGrab: ['set_cursor_grab'],
    setCursorVisible: ['set_cursor_visible'],
    setCursorIcon: ['set_cursor_icon'],
    setCursorPosition: ['set_cursor_position', asPosition],
    setIgnoreCursorEvents: ['set_ignore_cursor_events'],
    setIcon: ['set_icon'],
    setBadgeCount: ['set_badge_count'],
    setBadgeLabel: ['set_badge_label'],
    setOverlayIcon: ['set_overlay_icon'],
    setProgressBar: ['set_progress_bar'],
    setVisibleOnAllWorkspaces: ['set_visible_on_all_workspaces'],
    setTitleBarStyle: ['set_title_bar_style'],
    setTheme: ['set_theme'],
    setBackgroundColor: ['set_background_color'],
    setEffects: ['set_effects'],
    setSize: ['set_size', asSize],
    setMinSize: ['set_min_size', asSize],
    setMaxSize: ['set_max_size', asSize],
    setSizeConstraints: ['set_size_constraints'],
    setPosition: ['set_position', asPosition],
    requestUserAttention: ['request_user_attention'],
    startResizeDragging: ['start_resize_dragging'],
  }

  class Window {
    constructor(label) {
      this.label = label
    }

    static getCurrent() { return getCurrentWindow() }
    static getAll() { return getAllWindows() }
    static async getByLabel(label) { return (await getAllWindows()).find((window) => window.label === label) ?? null }

    static async create(label, options = {}) {
      await invoke('plugin:window|create', { options: { ...options, label } })
      return new Window(label)
    }

    eventTarget() { return { kind: 'Window', label: this.label } }
    listen(name, handler) { return listen(name, handler, { target: this.eventTarget() }) }
    once(name, handler) { return once(name, handler, { target: this.eventTarget() }) }
    emit(name, payload) { return emit(name, payload) }
    emitTo(target, name, payload) { return emitTo(target, name, payload) }

    async monitorFromPoint(x, y) {
      return mapMonitor(await invoke('plugin:window|monitor_from_point', { label: this.label, x, y }))
    }

    onResized(handler) {
      return this.listen(ShellEvent.WINDOW_RESIZED, (received) => handler({ ...received, payload: physicalSize(received.payload) }))
    }

    onMoved(handler) {
      return this.listen(ShellEvent.WINDOW_MOVED, (received) => handler({ ...received, payload: physicalPosition(received.payload) }))
    }

    // Listening keeps the window open when it is asked to close; the page decides, and a
    // handler that does not prevent it closes the window through the destroy command.
    onCloseRequested(handler) {
      return this.listen(ShellEvent.WINDOW_CLOSE_REQUESTED, async (received) => {
        const request = new CloseRequestedEvent(received)
        await handler(request)
        if (!request.isPreventDefault()) await this.destroy()
      })
    }

    async onFocusChanged(handler) {
      const focus = await this.listen(ShellEvent.WINDOW_FOCUS, (received) => handler({ ...received, payload: true }))
      const blur = await this.listen(ShellEvent.WINDOW_BLUR, (received) => handler({ ...received, payload: false }))
      return () => Promise.all([focus(), blur()])
    }

    onScaleChanged(handler) { return this.listen(ShellEvent.WINDOW_SCALE_FACTOR_CHANGED, handler) }
    onThemeChanged(handler) { return this.listen(ShellEvent.WINDOW_THEME_CHANGED, handler) }

    async onDragDropEvent(handler) {
      const kinds = { enter: ShellEvent.DRAG_ENTER, over: ShellEvent.DRAG_OVER, drop: ShellEvent.DRAG_DROP, leave: ShellEvent.DRAG_LEAVE }
      const stops = []
      for (const [type, name] of Object.entries(kinds)) {
        stops.push(await this.listen(name, (received) => handler({
          ...received,
          payload: { ...received.payload, type, position: received.payload && received.payload.position && physicalPosition(received.payload.position) },
        })))
      }
      return () => Promise.all(stops.map((stop) => stop()))
    }
  }

  for (const [method, [word, read]] of Object.entries(windowQueries)) {
    Window.prototype[method] = async function () {
      const result = await invoke('plugin:window|' + word, { label: this.label })
      return read && result != null ? read(result) : result
    }
  }
  for (const [method, [word, convert]] of Object.entries(windowSetters)) {
    Window.prototype[method] = function (value) {
      return invoke('plugin:window|' + word, { label: this.label, value: convert ? convert(value) : value })
    }
  }

  function getCurrentWindow() {
    return new Window(currentLabels().window)
  }

  async function getAllWindows() {
    return (await invoke('plugin:window|get_all_windows')).map((label) => new Window(label))
  }

  const windowGroup = { CloseRequestedEvent, Window, getAllWindows, getCurrentWindow }

  // ---- webview ----------------------------------------------------------------------------

  const webviewQueries = {
    position: ['webview_position', physicalPosition],
    size: ['webview_size', physicalSize],
    close: ['webview_close'],
    hide: ['webview_hide'],
    show: ['webview_show'],
    setFocus: ['set_webview_focus'],
    clearAllBrowsingData: ['clear_all_browsing_data'],
    print: ['print'],
    toggleDevtools: ['internal_toggle_devtools'],
  }

  const webviewSetters = {
    setSize: ['set_webview_size', asSize],
    setPosition: ['set_webview_position', asPosition],
    setZoom: ['set_webview_zoom'],
    setBackgroundColor: ['set_webview_background_color'],
    setAutoResize: ['set_webview_auto_resize'],
  }

  class Webview {
    constructor(window, label) {
      this.window = window
      this.label = label
    }

    static getCurrent() { return getCurrentWebview() }
    static getAll() { return getAllWebviews() }
    static async getByLabel(label) { return (await getAllWebviews()).find((webview) => webview.label === label) ?? null }

    static async create(window, label, options = {}) {
      await invoke('plugin:webview|create_webview', { windowLabel: window.label, options: { ...options, label } })
      return new Webview(window, label)
    }

    eventTarget() { return { kind: 'Webview', label: this.label } }
    listen(name, handler) { return listen(name, handler, { target: this.eventTarget() }) }
    once(name, handler) { return once(name, handler, { target: this.eventTarget() }) }
    emit(name, payload) { return emit(name, payload) }
    emitTo(target, name, payload) { return emitTo(target, name, payload) }

    reparent(window) {
      return invoke('plugin:webview|reparent', { label: this.label, window: typeof window === 'string' ? window : window.label })
    }

    onDragDropEvent(handler) { return Window.prototype.onDragDropEvent.call(this, handler) }
  }

  for (const [method, [word, read]] of Object.entries(webviewQueries)) {
    Webview.prototype[method] = async function () {
      const result = await invoke('plugin:webview|' + word, { label: this.label })
      return read && result != null ? read(result) : result
    }
  }
  for (const [method, [word, convert]] of Object.entries(webviewSetters)) {
    Webview.prototype[method] = function (value) {
      return invoke('plugin:webview|' + word, { label: this.label, value: convert ? convert(value) : value })
    }
  }

  function getCurrentWebview() {
    const labels = currentLabels()
    return new Webview(new Window(labels.window), labels.webview)
  }

  async function getAllWebviews() {
    return (await invoke('plugin:webview|get_all_webviews')).map(
      (entry) => new Webview(new Window(entry.windowLabel), entry.label))
  }

  const webview = { Webview, getAllWebviews, getCurrentWebview }

  // ---- webviewWindow ----------------------------------------------------------------------

  // A window and the one web view filling it, under one label.
  class WebviewWindow extends Window {
    constructor(label) {
      super(label)
      this.window = this
    }

    static getCurrent() { return getCurrentWebviewWindow() }
    static getAll() { return getAllWebviewWindows() }
    static async getByLabel(label) { return (await getAllWebviewWindows()).find((window) => window.label === label) ?? null }

    static async create(label, options = {}) {
      await invoke('plugin:webview|create_webview_window', { options: { ...options, label } })
      return new WebviewWindow(label)
    }

    eventTarget() { return { kind: 'WebviewWindow', label: this.label } }
  }

  for (const method of [...Object.keys(webviewQueries), ...Object.keys(webviewSetters), 'reparent']) {
    if (!(method in WebviewWindow.prototype)) WebviewWindow.prototype[method] = Webview.prototype[method]
  }

  function getCurrentWebviewWindow() {
    return new WebviewWindow(currentLabels().webview)
  }

  async function getAllWebviewWindows() {
    return (await invoke('plugin:window|get_all_windows')).map((label) => new WebviewWindow(label))
  }

  const webviewWindow = { WebviewWindow, getAllWebviewWindows, getCurrentWebviewWindow }

  // ---- menu -------------------------------------------------------------------------------

  function itemRef(item) {
    return [item.rid, item.kind]
  }

  async function newMenuObject(kind, options = {}) {
    const handler = new Channel()
    const { action, items, ...rest } = options
    if (typeof action === 'function') handler.onmessage = action
    const sent = { ...rest }
    if (items) sent.items = items.map((item) => (item instanceof MenuObject ? itemRef(item) : item))
    return invoke('plugin:menu|new', { kind, options: sent, handler })
  }

  class MenuObject extends Resource {
    #id
    #kind

    constructor(rid, id, kind) {
      super(rid)
      this.#id = id
      this.#kind = kind
    }

    get id() { return this.#id }
    get kind() { return this.#kind }

    [SERIALIZE_TO_IPC]() { return itemRef(this) }
  }

  const menuKinds = {}
  const menuObjectFromRef = ([rid, id, kind]) => new (menuKinds[kind] ?? MenuObject)(rid, id, kind)

  const containerMethods = {
    append(items) {
      return invoke('plugin:menu|append', { rid: this.rid, kind: this.kind, items: [].concat(items).map(itemRef) })
    },
    prepend(items) {
      return invoke('plugin:menu|prepend', { rid: this.rid, kind: this.kind, items: [].concat(items).map(itemRef) })
    },
    insert(items, position) {
      return invoke('plugin:menu|insert', { rid: this.rid, kind: this.kind, items: [].concat(items).map(itemRef), position })
    },
    remove(item) {
      return invoke('plugin:menu|remove', { rid: this.rid, kind: this.kind, item: itemRef(item) })
    },
    async removeAt(position) {
      const removed = await invoke('plugin:menu|remove_at', { rid: this.rid, kind: this.kind, position })
      return removed ? menuObjectFromRef(removed) : null
    },
    async items() {
      return (await invoke('plugin:menu|items', { rid: this.rid, kind: this.kind })).map(menuObjectFromRef)
    },
    async get(id) {
      const found = await invoke('plugin:menu|get', { rid: this.rid, kind: this.kind, id })
      return found ? menuObjectFromRef(found) : null
    },
    popup(at, window) {
      return invoke('plugin:menu|popup', {
        rid: this.rid,
        kind: this.kind,
        window: window ? window.label : null,
        at: asPosition(at) ?? null,
      })
    },
  }

  const textMethods = {
    text() { return invoke('plugin:menu|text', { rid: this.rid, kind: this.kind }) },
    setText(text) { return invoke('plugin:menu|set_text', { rid: this.rid, kind: this.kind, text }) },
  }

  const enabledMethods = {
    isEnabled() { return invoke('plugin:menu|is_enabled', { rid: this.rid, kind: this.kind }) },
    setEnabled(enabled) { return invoke('plugin:menu|set_enabled', { rid: this.rid, kind: this.kind, enabled }) },
  }

  const acceleratorMethods = {
    setAccelerator(accelerator) {
      return invoke('plugin:menu|set_accelerator', { rid: this.rid, kind: this.kind, accelerator })
    },
  }

  const iconMethods = {
    setIcon(icon) { return invoke('plugin:menu|set_icon', { rid: this.rid, kind: this.kind, icon }) },
  }

  class Menu extends MenuObject {
    static async new(options) {
      const [rid, id] = await newMenuObject('Menu', options)
      return new Menu(rid, id, 'Menu')
    }
    static async default() {
      const [rid, id] = await invoke('plugin:menu|create_default')
      return new Menu(rid, id, 'Menu')
    }
    setAsAppMenu() { return invoke('plugin:menu|set_as_app_menu', { rid: this.rid }) }
    setAsWindowMenu(window) {
      return invoke('plugin:menu|set_as_window_menu', { rid: this.rid, window: window ? window.label : null })
    }
  }

  class Submenu extends MenuObject {
    static async new(options) {
      const [rid, id] = await newMenuObject('Submenu', options)
      return new Submenu(rid, id, 'Submenu')
    }
    setAsWindowsMenuForNSApp() { return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid }) }
    setAsHelpMenuForNSApp() { return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid }) }
  }

  class MenuItem extends MenuObject {
    static async new(options) {
      const [rid, id] = await newMenuObject('MenuItem', options)
      return new MenuItem(rid, id, 'MenuItem')
    }
  }

  class CheckMenuItem extends MenuObject {
    static async new(options) {
      const [rid, id] = await newMenuObject('Check', options)
      return new CheckMenuItem(rid, id, 'Check')
    }
    isChecked() { return invoke('plugin:menu|is_checked', { rid: this.rid, kind: this.kind }) }
    setChecked(checked) { return invoke('plugin:menu|set_checked', { rid: this.rid, kind: this.kind, checked }) }
  }

  class IconMenuItem extends MenuObject {
    static async new(options) {
      const [rid, id] = await newMenuObject('Icon', options)
      return new IconMenuItem(rid, id, 'Icon')
    }
  }

  class PredefinedMenuItem extends MenuObject {
    static async new(options) {
      const [rid, id] = await newMenuObject('Predefined', options)
      return new PredefinedMenuItem(rid, id, 'Predefined')
    }
  }

  Object.assign(Menu.prototype, containerMethods)
  Object.assign(Submenu.prototype, containerMethods, textMethods, enabledMethods, iconMethods)
  Object.assign(MenuItem.prototype, textMethods, enabledMethods, acceleratorMethods)
  Object.assign(CheckMenuItem.prototype, textMethods, enabledMethods, acceleratorMethods)
  Object.assign(IconMenuItem.prototype, textMethods, enabledMethods, acceleratorMethods, iconMethods)
  Object.assign(PredefinedMenuItem.prototype, textMethods)
  Object.assign(menuKinds, {
    Menu, Submenu, MenuItem, Check: CheckMenuItem, Icon: IconMenuItem, Predefined: PredefinedMenuItem,
  })

  const menu = { CheckMenuItem, IconMenuItem, Menu, MenuItem, PredefinedMenuItem, Submenu }

  // ---- tray -------------------------------------------------------------------------------

  class TrayIcon extends Resource {
    constructor(rid, id) {
      super(rid)
      this.id = id
    }

    static async new(options = {}) {
      const handler = new Channel()
      const { action, ...rest } = options
      if (typeof action === 'function') handler.onmessage = action
      const [rid, id] = await invoke('plugin:tray|new', { options: rest, handler })
      return new TrayIcon(rid, id)
    }

    static async getById(id) {
      const rid = await invoke('plugin:tray|get_by_id', { id })
      return rid == null ? null : new TrayIcon(rid, id)
    }

    static removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id })
    }

    setIcon(icon) { return invoke('plugin:tray|set_icon', { rid: this.rid, icon }) }
    setMenu(menuObject) { return invoke('plugin:tray|set_menu', { rid: this.rid, menu: menuObject ?? null }) }
    setTooltip(tooltip) { return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip }) }
    setTitle(title) { return invoke('plugin:tray|set_title', { rid: this.rid, title }) }
    setVisible(visible) { return invoke('plugin:tray|set_visible', { rid: this.rid, visible }) }
    setTempDirPath(tempDirPath) { return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path: tempDirPath }) }
    setIconAsTemplate(asTemplate) { return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate }) }
    setIconWithAsTemplate(icon, asTemplate) {
      return invoke('plugin:tray|set_icon_with_as_template', { rid: this.rid, icon, asTemplate })
    }
    setShowMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft })
    }
  }

  const tray = { TrayIcon }

  // ---- mocks ------------------------------------------------------------------------------

  const mocks = {
    mockIPC(handler) { mockState.ipc = handler },
    mockWindows(current, ...others) { mockState.windows = { window: current, webview: current, others } },
    mockConvertFileSrc(osName) { mockState.convertFileSrcOs = osName },
    clearMocks() {
      mockState.ipc = null
      mockState.windows = null
      mockState.convertFileSrcOs = null
    },
  }

  // ---- the global -------------------------------------------------------------------------

  // The object stays extensible: the notification module adds its member after this script.
  const api = {}
  const groups = { app, core, dpi, event, image, menu, mocks, path, tray, webview, webviewWindow, window: windowGroup }
  for (const [name, group] of Object.entries(groups)) {
    Object.defineProperty(api, name, { value: Object.freeze(group), writable: false, enumerable: true, configurable: false })
  }
  Object.defineProperty(window, '__ORVANE__', { value: api, writable: false, enumerable: false, configurable: false })
})()
