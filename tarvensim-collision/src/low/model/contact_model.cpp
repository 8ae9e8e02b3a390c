/*
 * Maps the friction model number to solver settings and creates the data objects that contact
 * handling keeps in the world.
 */
#include "tarvensim_collision/low/model/contact_model.hpp"

#include "tarvensim_collision/low/data/contact_report.hpp"
#include "tarvensim_collision/low/data/contact_set.hpp"

namespace tarvensim_collision::low::model {

std::string message(FrictionModelError error) {
  switch (error) {
    case FrictionModelError::AboveFive:
      return "Friction model does not allowed more than 5!";
    case FrictionModelError::ConeIncomplete:
      return "Cone Friction model not complete yet!";
  }
  // Reached only by a value outside the enumerators, and gives an empty text.
  return {};
}

std::expected<FrictionSettings, FrictionModelError> friction_settings(std::uint64_t friction_model) {
  if (friction_model == 0) return FrictionSettings{FrictionKind::None, 0};
  if (friction_model == 1) return FrictionSettings{FrictionKind::Cone, 1};
  // Only 2 to 5 get here, and the number is carried along: 3 gives Pyramid with 3, while 6 falls
  // through to the error.
  if (friction_model <= 5) return FrictionSettings{FrictionKind::Pyramid, friction_model};
  return std::unexpected(FrictionModelError::AboveFive);
}

std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> ContactModel::on_require_data_plugins(
    const tarvensim_core::model::Model&) const {
  std::vector<std::unique_ptr<tarvensim_core::plugin::AnyData>> data;
  // compute_contact_forces looks up ContactData in the world, and ContactReportStage fills
  // ContactReport there.
  data.push_back(std::make_unique<data::ContactData>());
  data.push_back(std::make_unique<data::ContactReport>());
  return data;
}

}  // namespace tarvensim_collision::low::model
