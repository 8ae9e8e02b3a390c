#pragma once

// A plug-in: a piece of app setup. `build` runs when it is added; `finish` runs once
// every plug-in has been built, in the order they were added. A plug-in is known by
// its full type name (tarven_utils::type_name); a unique one may be added only once.

namespace app_framework::app {

class App;

class Plugin {
public:
  virtual ~Plugin() = default;
  virtual void build(App& app) = 0;
  virtual void finish(App&) {}
  virtual bool is_unique() const { return true; }
};

}  // namespace app_framework::app
