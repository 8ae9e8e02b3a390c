/*
 * Raises the fault for an OrderedPair whose two indices are the same.
 */
#include "tarvensim_core/utils/ordered_pair.hpp"

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::utils {

void OrderedPair::same_indices() { tarven_utils::fault("OrderedPair cannot have the same indices"); }

}  // namespace tarvensim_core::utils
