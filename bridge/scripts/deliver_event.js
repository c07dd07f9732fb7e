typeof window.__internal_unstable_listeners_function_id__ === 'function' &&
  window.__internal_unstable_listeners_function_id__(__ORVANE_EVENT__, __ORVANE_EVENT_IDS__)
