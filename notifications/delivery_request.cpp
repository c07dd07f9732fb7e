/*
 * Builds a DeliveryRequest from a page's request: a missing title becomes the product name, a
 * missing body becomes empty, the sound passes through, and the subtitle stays empty.
 */
#include "notifications/delivery_request.hpp"

namespace orvane::notifications {

DeliveryRequest make_delivery_request(const NotificationRequest& request, std::string_view product_name) {
  DeliveryRequest delivery;
  delivery.title = request.title ? *request.title : std::string(product_name);
  delivery.body = request.body.value_or("");
  delivery.sound = request.sound;
  return delivery;
}

}  // namespace orvane::notifications
