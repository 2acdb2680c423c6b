/*
 * Gathers names into lists that keep their text as one packed block, a NUL after each name. A
 * batch collects names for one list, or two at once, and enters them together when full. Call
 * start_batch first and finish_batch last, or names still waiting are never entered.
 */
#include "name_list.h"

#include <cstring>

namespace veltc {

bool add(name_list& list, std::string_view name) { return enter_names(list, &name, 1, false, 0); }

void start_batch(name_batch& batch, name_list& list, name_list* also) {
  batch.list = &list;
  batch.also = also;
  batch.n = 0;
}

bool finish_batch(name_batch& batch) {
  size_t n = batch.n;
  batch.n = 0;
  // Both lists come from one text: they grow by the same progress.
  uint64_t read = text_read(batch.list->index);
  bool ok = enter_names(*batch.list, batch.names, n, true, read);
  // The second list gets the names even if the first failed.
  return (!batch.also || enter_names(*batch.also, batch.names, n, true, read)) && ok;
}

bool offer(name_batch& batch, std::string_view name) {
  if (name.size() > RCB_MAX_NAME) {
    // Longer than any token: entered at once, after the names before it.
    bool ok = finish_batch(batch) && enter_names(*batch.list, &name, 1, false, 0);
    return (!batch.also || enter_names(*batch.also, &name, 1, false, 0)) && ok;
  }
  // Copies ROW bytes whatever the name's length, so that many must be readable at name.data().
  std::memcpy(batch.text[batch.n], name.data(), name_batch::ROW);
  batch.names[batch.n] = std::string_view(batch.text[batch.n], name.size());
  return ++batch.n < name_batch::SIZE || finish_batch(batch);
}

void clear_names(name_list& list) {
  list.count = 0;
  list.names.set_size(0);
  drop_index(list.index);
}

std::vector<std::string_view> names_of(const name_list& list) {
  std::vector<std::string_view> names;
  names.reserve(static_cast<size_t>(list.count));
  for (size_t at = 0; at < list.names.size();) {
    names.emplace_back(list.names.data() + at);
    // Steps over the NUL: for "ab" and "c", at goes 0, 3, 5 and the loop ends.
    at += names.back().size() + 1;
  }
  return names;
}

std::string_view block(const name_list& list) {
  return std::string_view(list.names.data(), list.names.size());
}

int32_t compute(const name_list& list) { return static_cast<int32_t>(list.names.size()); }

}  // namespace veltc
