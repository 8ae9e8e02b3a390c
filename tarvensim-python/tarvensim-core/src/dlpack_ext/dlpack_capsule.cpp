/*
 * Wraps an imported CUDA buffer in a DLPack managed tensor and hands it to Python as a capsule.
 * Shape, strides and a share of the import sit in one heap record that the tensor reaches through
 * manager_ctx, so one deleter call frees them together. The capsule's destructor makes that call
 * for an unconsumed tensor.
 */
#include "dlpack_ext/dlpack_capsule.hpp"

#include <cstring>
#include <memory>

#include <dlpack/dlpack.h>
#include <fmt/format.h>

namespace tarvensim_python::dlpack_ext {

namespace py = pybind11;

namespace {

/// What a managed tensor owns: its shape and strides and a share of the import.
struct TensorRecord {
  std::array<std::int64_t, 4> shape;
  std::array<std::int64_t, 4> strides;
  std::shared_ptr<const ExternalBufferHandle> buffer;
  DLManagedTensor managed{};
};

// Gives up a share of the import and no more: ExternalBufferHandle has no destructor, so unmapping
// is left to the context.
void delete_record(DLManagedTensor* self) { delete static_cast<TensorRecord*>(self->manager_ctx); }

/// A capsule still named "dltensor" was never consumed: its tensor is ours to free.
void destroy_capsule(PyObject* capsule) {
  if (!PyCapsule_IsValid(capsule, kCapsuleName)) return;
  // The destructor may run while an exception is being raised: keep it.
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  auto* managed = static_cast<DLManagedTensor*>(PyCapsule_GetPointer(capsule, kCapsuleName));
  if (managed && managed->deleter) managed->deleter(managed);
  PyErr_Restore(type, value, traceback);
}

}  // namespace

void raise_exception(const std::string& message) {
  PyErr_SetString(PyExc_Exception, message.c_str());
  throw py::error_already_set();
}

std::array<std::int64_t, 4> channels_last_strides(const std::array<std::int64_t, 4>& nchw) {
  // For [2, 3, 4, 5] this gives [60, 1, 15, 3]: the next channel is the neighbouring float, the
  // next column 3 floats on, the next row 5 * 3 = 15.
  const auto [n, c, h, w] = nchw;
  (void)n;
  return {c * h * w, 1, w * c, c};
}

py::object create_f32_dlpack(CudaContext& context, gpu_ext::BufferHandle& handle, std::uint64_t size,
                             const std::array<std::int64_t, 4>& nchw) {
  auto imported = context.import_buffer(handle, size);
  if (!imported) raise_exception(fmt::format("Error when loading cuda dll: {}", imported.error().display()));
  auto record = std::make_unique<TensorRecord>(TensorRecord{nchw, channels_last_strides(nchw), std::move(*imported)});
  DLManagedTensor& managed = record->managed;
  managed.dl_tensor.data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(record->buffer->device_ptr));
  managed.dl_tensor.device = DLDevice{kDLCUDA, 0};
  managed.dl_tensor.ndim = 4;
  managed.dl_tensor.dtype = DLDataType{kDLFloat, 32, 1};
  // Both pointers lead into the heap record, so they hold until delete_record runs.
  managed.dl_tensor.shape = record->shape.data();
  managed.dl_tensor.strides = record->strides.data();
  managed.dl_tensor.byte_offset = 0;
  managed.manager_ctx = record.get();
  managed.deleter = delete_record;
  PyObject* capsule = PyCapsule_New(&managed, kCapsuleName, destroy_capsule);
  if (!capsule) {
    if (!PyErr_Occurred()) raise_exception("attempted to fetch exception but none was set");
    throw py::error_already_set();
  }
  // Released only once the capsule exists; on the throwing paths above the unique_ptr still frees
  // the record.
  record.release();  // owned by the capsule now
  return py::reinterpret_steal<py::object>(capsule);
}

}  // namespace tarvensim_python::dlpack_ext
