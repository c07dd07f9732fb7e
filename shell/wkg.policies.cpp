/*
 * Sets what the shell's web views may do. apply_context_policies cancels every download on the
 * context. apply_web_view_policies blocks new windows and script dialogs, sends camera, microphone
 * and screen requests to a dialog in ask_before_capture, denies every other permission, and
 * installs take_file_drops when drag-and-drop is enabled. take_file_drops keeps one shared
 * DropState per view and feeds it from four drag handlers, which turn GTK's drag protocol into
 * enter, over, leave and drop reports. paths_from_uri_list turns the dropped uri-list into local
 * paths.
 */
#include "shell/wkg.policies.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "shell/gobject_ptr.hpp"

namespace orvane::shell {

namespace {

// Camera and microphone: WebKitGTK has no prompt of its own, so ask the user here.
void ask_before_capture(WebKitWebView* view, WebKitPermissionRequest* request) {
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  const bool audio = webkit_user_media_permission_is_for_audio_device(media);
  const bool video = webkit_user_media_permission_is_for_video_device(media);
  // A request that is for neither audio nor video is described as the screen.
  const char* what = audio && video ? "your camera and microphone" : video ? "your camera" : audio ? "your microphone"
                                                                                                  : "your screen";
  const char* uri = webkit_web_view_get_uri(view);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // The dialog is parented to the view's window when the view sits in one, and is unparented
  // otherwise.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                             static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "Allow this page to use %s?", what);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", uri ? uri : "");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Deny", GTK_RESPONSE_REJECT, "_Allow", GTK_RESPONSE_ACCEPT, nullptr);
  // Deny is the default response, so pressing Enter denies.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  // The extra reference keeps the request alive after the signal handler returns, until the user
  // answers.
  auto held = GObjectPtr<WebKitPermissionRequest>::ref(request);
  connect_signal<void(int)>(dialog, "response", [dialog, held](int response) {
    // Every response other than Allow denies, including closing the dialog.
    if (response == GTK_RESPONSE_ACCEPT)
      webkit_permission_request_allow(held.get());
    else
      webkit_permission_request_deny(held.get());
    gtk_widget_destroy(dialog);
  });
  gtk_widget_show(dialog);
}

// One DropState is shared by all four handlers of a view. inside records whether enter was already
// reported. x and y keep the last pointer position, because drag-leave brings no coordinates.
struct DropState {
  FileDropSink sink;
  bool inside = false;
  double x = 0, y = 0;
};

void take_file_drops(WebKitWebView* view, FileDropSink sink) {
  auto state = std::make_shared<DropState>();
  state->sink = std::move(sink);
  // The page must not see file drags at all (a drop with no page handler would navigate the
  // window to file://), so each handler stops the signal before WebKit's own handler runs.
  connect_signal<gboolean(GdkDragContext*, int, int, guint)>(
      view, "drag-motion", [view, state](GdkDragContext* context, int x, int y, guint time) -> gboolean {
        g_signal_stop_emission_by_name(view, "drag-motion");
        state->x = x;
        state->y = y;
        // Enter is reported once per drag. Over follows on every motion, including the first.
        if (!state->inside) {
          state->inside = true;
          state->sink(DropPhase::enter, {}, x, y);
        }
        state->sink(DropPhase::over, {}, x, y);
        // Answering with the copy action tells the drag source the drop would copy, and returning
        // TRUE claims the view as a drop target.
        gdk_drag_status(context, GDK_ACTION_COPY, time);
        return TRUE;
      });
  connect_signal<void(GdkDragContext*, guint)>(view, "drag-leave", [view, state](GdkDragContext*, guint) {
    g_signal_stop_emission_by_name(view, "drag-leave");
    // GTK sends a leave right before a drop too; the drop reports the end of that drag.
    if (state->inside) {
      state->inside = false;
      state->sink(DropPhase::leave, {}, state->x, state->y);
    }
  });
  connect_signal<gboolean(GdkDragContext*, int, int, guint)>(
      view, "drag-drop", [view, state](GdkDragContext* context, int x, int y, guint time) -> gboolean {
        g_signal_stop_emission_by_name(view, "drag-drop");
        state->x = x;
        state->y = y;
        // This only requests the uri-list; the paths arrive later in drag-data-received.
        gtk_drag_get_data(GTK_WIDGET(view), context, gdk_atom_intern_static_string("text/uri-list"), time);
        return TRUE;
      });
  connect_signal<void(GdkDragContext*, int, int, GtkSelectionData*, guint, guint)>(
      view, "drag-data-received",
      [view, state](GdkDragContext* context, int x, int y, GtkSelectionData* data, guint, guint time) {
        g_signal_stop_emission_by_name(view, "drag-data-received");
        const guchar* bytes = gtk_selection_data_get_data(data);
        const int length = gtk_selection_data_get_length(data);
        // Missing or empty data becomes an empty list, which is still reported as a drop.
        const auto paths = bytes && length > 0
                               ? paths_from_uri_list({reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)})
                               : std::vector<std::string>{};
        // Clearing inside makes the next drag start with enter again.
        state->inside = false;
        state->sink(DropPhase::drop, paths, x, y);
        // The drop counts as successful only when at least one path came through. FALSE for delete
        // keeps the source's files.
        gtk_drag_finish(context, !paths.empty(), FALSE, time);
      });
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::string> paths;
  GCharPtr text(g_strndup(uri_list.data(), uri_list.size()));
  gchar** uris = g_uri_list_extract_uris(text.get());
  for (gchar** uri = uris; uri && *uri; ++uri) {
    GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  g_strfreev(uris);
  return paths;
}

void apply_context_policies(WebKitWebContext* context) {
  // Nothing is ever saved: a navigation or link that asks to download is cancelled here.
  connect_signal<void(WebKitDownload*)>(context, "download-started",
                                        [](WebKitDownload* download) { webkit_download_cancel(download); });
}

void apply_web_view_policies(WebKitWebView* view, const WindowDefinition& definition, FileDropSink drops) {
  // window.open and target=_blank open nothing; the page stays as it is.
  connect_signal<GtkWidget*(WebKitNavigationAction*)>(view, "create",
                                                      [](WebKitNavigationAction*) -> GtkWidget* { return nullptr; });
  connect_signal<gboolean(WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
      view, "decide-policy", [](WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) -> gboolean {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
          // TRUE marks the decision as handled; other decision types fall through to WebKit.
          webkit_policy_decision_ignore(decision);
          return TRUE;
        }
        return FALSE;  // every navigation is allowed; responses keep WebKit's handling
      });
  // No alert, confirm or prompt dialog: alert returns at once, confirm gives false, prompt null.
  connect_signal<gboolean(WebKitScriptDialog*)>(view, "script-dialog",
                                                [](WebKitScriptDialog*) -> gboolean { return TRUE; });
  connect_signal<gboolean(WebKitPermissionRequest*)>(
      view, "permission-request", [view](WebKitPermissionRequest* request) -> gboolean {
        if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
          ask_before_capture(view, request);
        } else {
          webkit_permission_request_deny(request);
        }
        // TRUE is returned in both branches, whether the request is already denied or still
        // waiting for the dialog.
        return TRUE;
      });
  // When drops are disabled or the sink is empty, no drag handlers are added and WebKit handles
  // drags itself.
  if (definition.drag_drop_enabled && drops) take_file_drops(view, std::move(drops));
}

}  // namespace orvane::shell
