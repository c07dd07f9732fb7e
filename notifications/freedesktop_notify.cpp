#include "notifications/freedesktop_notify.hpp"

namespace orvane::notifications {

std::string escape_body_markup(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

NotifyArguments make_notify_arguments(const SenderIdentity& sender, const CenterNotification& notification,
                                      bool server_reads_markup) {
  NotifyArguments arguments;
  arguments.app_name = sender.product_name;
  // Servers find the application's name and icon through its desktop entry; without one they
  // show the product name as an unknown application.
  if (sender.attributed_identifier) {
    arguments.app_icon = *sender.attributed_identifier;
    arguments.hints.emplace_back("desktop-entry", *sender.attributed_identifier);
  }
  arguments.summary = notification.title;

  // The protocol has no subtitle field: it goes first in the body, on its own line.
  std::string body = notification.informative_text;
  if (notification.subtitle && !notification.subtitle->empty())
    body = body.empty() ? *notification.subtitle : *notification.subtitle + "\n" + body;
  arguments.body = server_reads_markup ? escape_body_markup(body) : std::move(body);

  arguments.actions = {std::string(freedesktop_default_action), ""};

  if (!notification.sound || (!notification.sound->system_default && notification.sound->name.empty()))
    arguments.hints.emplace_back("suppress-sound", true);
  else if (notification.sound->system_default)
    arguments.hints.emplace_back("sound-name", std::string(freedesktop_default_sound));
  else
    arguments.hints.emplace_back("sound-name", notification.sound->name);
  return arguments;
}

}  // namespace orvane::notifications
