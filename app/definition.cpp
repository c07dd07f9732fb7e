/*
 * Assembles the application definition from the generated config. The version text is parsed
 * first, and only its failure stops the build with an error. Otherwise the package details, the
 * default icon, the supplied asset source, the page message pattern, the two global page scripts
 * and a permission judge over the generated table are filled in.
 */
#include "app/definition.hpp"

#include "app/result.hpp"

namespace orvane {
namespace bridge {
extern const std::string_view page_api_script;  // bridge/scripts/page_api.js
}
namespace notifications {
extern const std::string_view module_script;  // notifications/module.js
}

Result<AppDefinition> build_app_definition(std::unique_ptr<assets::AssetSource> assets) {
  AppDefinition definition;
  definition.config = generated_app_config();

  auto version = parse_semantic_version(definition.config.package_version_text);
  if (!version)
    return make_error("the application version \"" + definition.config.package_version_text +
                      "\" is not a semantic version");
  definition.package.name = definition.config.identity.product_name;
  definition.package.version = std::move(*version);
  definition.package.description = definition.config.package_description;
  definition.package.authors = definition.config.package_authors;
  definition.package.build_package_name = definition.config.identity.product_name;

  definition.default_icon = default_window_icon();
  definition.assets = std::move(assets);
  definition.page_message_pattern = definition.config.security.page_message_pattern;
  // The order is fixed: the bridge page API script first, the notification module second.
  definition.global_page_api_scripts = {bridge::page_api_script, notifications::module_script};
  definition.permissions =
      std::make_unique<permissions::PermissionJudge>(permissions::build_command_permission_table());
  return definition;
}

}  // namespace orvane
