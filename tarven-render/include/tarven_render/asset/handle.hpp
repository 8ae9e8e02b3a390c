#pragma once

// The shared handle of a client asset. Python objects, widgets and the client's texture
// table hold copies; when the last copy goes, on whatever thread, the asset's set hears
// of it through its release channel and forgets the asset at its next sync.

#include <memory>
#include <utility>

#include "tarven_render/asset/id.hpp"
#include "tarven_utils/channel/channel.hpp"

namespace tarven_render::asset {

/// The last handle of an asset was released.
template <class A>
struct DropEvent {
  Id<A> id;
};

template <class A>
class HandleInner {
public:
  HandleInner(tarven_utils::channel::Sender<DropEvent<A>> releases, Id<A> id) : releases_(std::move(releases)), id_(id) {}
  HandleInner(const HandleInner&) = delete;
  HandleInner& operator=(const HandleInner&) = delete;
  /// A set that is gone has nothing left to forget: a failed send is ignored.
  ~HandleInner() { (void)releases_.send(DropEvent<A>{id_}); }

  Id<A> id() const { return id_; }

private:
  tarven_utils::channel::Sender<DropEvent<A>> releases_;
  Id<A> id_;
};

template <class A>
using Handle = std::shared_ptr<const HandleInner<A>>;

}  // namespace tarven_render::asset
