#pragma once
// A 1-based array of one to four dimensions, stored column-major in one contiguous block:
// the first index runs fastest, so the k values of one entry of a "k x n" array lie together.
//
// An array either exists (every extent >= 0, storage allocated) or not (default-constructed
// or released). `resize` keeps the entries that remain in every dimension and gives new
// entries the value passed; on an array that does not exist it simply creates one.
//
// With KALVEN_BOUNDS_CHECK defined every index is checked and a bad one aborts with a message
// naming the dimension, the index and the extent.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

[[noreturn]] inline void one_based_index_fault(int dim, long long index, long long extent) {
  std::fprintf(stderr, "1-based array: index %lld of dimension %d outside 1..%lld\n", index, dim, extent);
  std::abort();
}

[[noreturn]] inline void one_based_use_fault(const char* what) {
  std::fprintf(stderr, "1-based array: %s\n", what);
  std::abort();
}

template <typename T, int Rank = 1>
class OneBased {
  static_assert(Rank >= 1 && Rank <= 4, "OneBased supports one to four dimensions");

 public:
  using value_type = T;
  static constexpr int rank = Rank;

  OneBased() = default;

  // Creates the array at the given extents, every entry `value`.
  template <typename... Ext>
  requires(sizeof...(Ext) == Rank && (std::is_integral_v<Ext> && ...)) explicit OneBased(Ext... extents) {
    create_filled(std::array<int, Rank>{static_cast<int>(extents)...}, T{});
  }

  static OneBased filled(std::array<int, Rank> extents, const T& value) {
    OneBased a;
    a.create_filled(extents, value);
    return a;
  }

  bool exists() const { return exists_; }

  // Extent of dimension d (1-based); 0 for an array that does not exist.
  int extent(int d = 1) const {
#ifdef KALVEN_BOUNDS_CHECK
    if (d < 1 || d > Rank) one_based_index_fault(0, d, Rank);
#endif
    return ext_[static_cast<std::size_t>(d - 1)];
  }
  const std::array<int, Rank>& extents() const { return ext_; }

  // Number of entries of the last dimension ("n" of a "k x n" array).
  int count() const { return ext_[Rank - 1]; }
  std::size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }

  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  std::vector<T>& storage() { return v_; }
  const std::vector<T>& storage() const { return v_; }
  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

  // 0-based offset into data() of an entry; hot loops may step through data() themselves.
  std::size_t offset(int i) const requires(Rank == 1) {
    check(1, i);
    return static_cast<std::size_t>(i - 1);
  }
  std::size_t offset(int i, int j) const requires(Rank == 2) {
    check(1, i);
    check(2, j);
    return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(ext_[0]) * static_cast<std::size_t>(j - 1);
  }
  std::size_t offset(int i, int j, int k) const requires(Rank == 3) {
    check(1, i);
    check(2, j);
    check(3, k);
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(ext_[0]) *
               (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(ext_[1]) * static_cast<std::size_t>(k - 1));
  }

  std::size_t offset(int i, int j, int k, int l) const requires(Rank == 4) {
    check(1, i);
    check(2, j);
    check(3, k);
    check(4, l);
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(ext_[0]) *
               (static_cast<std::size_t>(j - 1) +
                static_cast<std::size_t>(ext_[1]) *
                    (static_cast<std::size_t>(k - 1) +
                     static_cast<std::size_t>(ext_[2]) * static_cast<std::size_t>(l - 1)));
  }

  T& operator()(int i) requires(Rank == 1) { return v_[offset(i)]; }
  const T& operator()(int i) const requires(Rank == 1) { return v_[offset(i)]; }
  T& operator()(int i, int j) requires(Rank == 2) { return v_[offset(i, j)]; }
  const T& operator()(int i, int j) const requires(Rank == 2) { return v_[offset(i, j)]; }
  T& operator()(int i, int j, int k) requires(Rank == 3) { return v_[offset(i, j, k)]; }
  const T& operator()(int i, int j, int k) const requires(Rank == 3) { return v_[offset(i, j, k)]; }

  T& operator()(int i, int j, int k, int l) requires(Rank == 4) { return v_[offset(i, j, k, l)]; }
  const T& operator()(int i, int j, int k, int l) const requires(Rank == 4) { return v_[offset(i, j, k, l)]; }

  // Pointer to the first value of entry j of a "k x n" array (its k values follow).
  T* entry(int j) requires(Rank == 2) { return v_.data() + offset(1, j); }
  const T* entry(int j) const requires(Rank == 2) { return v_.data() + offset(1, j); }

  void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

  // Releases the array; it no longer exists.
  void release() {
    std::vector<T>().swap(v_);
    ext_ = {};
    exists_ = false;
  }

  // Creates the array afresh (any old content is dropped), every entry `value`.
  void create(std::array<int, Rank> extents, const T& value = T{}) { create_filled(extents, value); }

  // Makes the array afresh at these extents, every entry `value`, in the storage it already has when
  // that is large enough (no new allocation while the sizes stay).
  void refill(std::array<int, Rank> extents, const T& value = T{}) {
    validate(extents);
    v_.assign(total(extents), value);
    ext_ = extents;
    exists_ = true;
  }

  // Exchanges the storage with `values` and takes these extents (the product of the extents must equal
  // values.size(), else nothing changes and false is returned); `values` gets the old storage to reuse.
  bool swap_storage(std::array<int, Rank> extents, std::vector<T>& values) {
    std::size_t n = 1;
    for (int e : extents) {
      if (e < 0) return false;
      n *= static_cast<std::size_t>(e);
    }
    if (n != values.size()) return false;
    v_.swap(values);
    ext_ = extents;
    exists_ = true;
    return true;
  }

  // Takes over `values` as the whole array at these extents (the product of the extents must equal
  // values.size(), else nothing changes and false is returned): readers hand their decoded blocks over
  // without a copy.
  bool adopt(std::array<int, Rank> extents, std::vector<T>&& values) {
    std::size_t n = 1;
    for (int e : extents) {
      if (e < 0) return false;
      n *= static_cast<std::size_t>(e);
    }
    if (n != values.size()) return false;
    v_ = std::move(values);
    ext_ = extents;
    exists_ = true;
    return true;
  }

  // Brings the array to new extents keeping entries 1..min(old, new) in every dimension;
  // new entries get `value`. An array that does not exist is created filled with `value`.
  void resize(std::array<int, Rank> extents, const T& value = T{}) {
    if (!exists_) {
      create_filled(extents, value);
      return;
    }
    validate(extents);
    if (extents == ext_) return;
    bool only_last = true;
    for (int d = 0; d + 1 < Rank; ++d)
      if (extents[static_cast<std::size_t>(d)] != ext_[static_cast<std::size_t>(d)]) only_last = false;
    if (only_last) {
      // Column-major: the kept entries are a prefix of the storage.
      v_.resize(total(extents), value);
      ext_ = extents;
      return;
    }
    std::vector<T> fresh(total(extents), value);
    std::array<int, Rank> keep{};
    for (int d = 0; d < Rank; ++d)
      keep[static_cast<std::size_t>(d)] =
          std::min(ext_[static_cast<std::size_t>(d)], extents[static_cast<std::size_t>(d)]);
    copy_box(v_, ext_, fresh, extents, keep);
    v_.swap(fresh);
    ext_ = extents;
  }

  // Re-creates the array at `extents`, every entry `value`, then copies back the old entries whose
  // indexes lie within `keep` in every dimension (and within the old and new extents). An array
  // that does not exist is just created.
  void rebuild(std::array<int, Rank> extents, std::array<int, Rank> keep, const T& value = T{}) {
    if (!exists_) {
      create_filled(extents, value);
      return;
    }
    validate(extents);
    std::vector<T> fresh(total(extents), value);
    for (int d = 0; d < Rank; ++d) {
      const std::size_t k = static_cast<std::size_t>(d);
      keep[k] = std::max(0, std::min({keep[k], ext_[k], extents[k]}));
    }
    copy_box(v_, ext_, fresh, extents, keep);
    v_.swap(fresh);
    ext_ = extents;
  }

  // The same with only dimension d (1-based) changing to n and `keep` entries of it kept.
  void rebuild_dim(int d, int n, int keep, const T& value = T{}) {
    std::array<int, Rank> e = ext_;
    std::array<int, Rank> k = ext_;
    e[static_cast<std::size_t>(d - 1)] = n;
    k[static_cast<std::size_t>(d - 1)] = keep;
    rebuild(e, k, value);
  }

  // Keeping resize of dimension d (1-based) alone.
  void resize_dim(int d, int n, const T& value = T{}) {
    std::array<int, Rank> e = ext_;
    e[static_cast<std::size_t>(d - 1)] = n;
    resize(e, value);
  }

  // Convenience forms for one to four extents.
  void resize(int n, const T& value = T{}) requires(Rank == 1) { resize(std::array<int, 1>{n}, value); }
  void resize(int k, int n, const T& value = T{}) requires(Rank == 2) { resize(std::array<int, 2>{k, n}, value); }
  void resize(int a, int b, int c, const T& value = T{}) requires(Rank == 3) {
    resize(std::array<int, 3>{a, b, c}, value);
  }
  void resize(int a, int b, int c, int d, const T& value = T{}) requires(Rank == 4) {
    resize(std::array<int, 4>{a, b, c, d}, value);
  }
  void create(int n, const T& value = T{}) requires(Rank == 1) { create(std::array<int, 1>{n}, value); }
  void create(int k, int n, const T& value = T{}) requires(Rank == 2) { create(std::array<int, 2>{k, n}, value); }
  void create(int a, int b, int c, const T& value = T{}) requires(Rank == 3) {
    create(std::array<int, 3>{a, b, c}, value);
  }
  void create(int a, int b, int c, int d, const T& value = T{}) requires(Rank == 4) {
    create(std::array<int, 4>{a, b, c, d}, value);
  }

  friend bool operator==(const OneBased& a, const OneBased& b) {
    return a.exists_ == b.exists_ && a.ext_ == b.ext_ && a.v_ == b.v_;
  }

 private:
  static std::size_t total(const std::array<int, Rank>& e) {
    std::size_t n = 1;
    for (int x : e) n *= static_cast<std::size_t>(x);
    return n;
  }
  static void validate(const std::array<int, Rank>& e) {
    for (int x : e)
      if (x < 0) one_based_use_fault("negative extent");
  }
  void create_filled(const std::array<int, Rank>& e, const T& value) {
    validate(e);
    std::vector<T>(total(e), value).swap(v_);
    ext_ = e;
    exists_ = true;
  }
  // Extent d (0-based) of e, 1 beyond the array's rank.
  static std::size_t dim(const std::array<int, Rank>& e, int d) {
    return d < Rank ? static_cast<std::size_t>(e[static_cast<std::size_t>(d)]) : 1;
  }
  static void copy_box(const std::vector<T>& from, const std::array<int, Rank>& fe, std::vector<T>& to,
                       const std::array<int, Rank>& te, const std::array<int, Rank>& keep) {
    const std::size_t f0 = dim(fe, 0), f1 = dim(fe, 1), f2 = dim(fe, 2);
    const std::size_t t0 = dim(te, 0), t1 = dim(te, 1), t2 = dim(te, 2);
    const std::size_t k0 = dim(keep, 0), k1 = dim(keep, 1), k2 = dim(keep, 2), k3 = dim(keep, 3);
    for (std::size_t d = 0; d < k3; ++d)
      for (std::size_t c = 0; c < k2; ++c)
        for (std::size_t b = 0; b < k1; ++b) {
          const T* src = from.data() + f0 * (b + f1 * (c + f2 * d));
          T* dst = to.data() + t0 * (b + t1 * (c + t2 * d));
          std::copy(src, src + k0, dst);
        }
  }
  void check([[maybe_unused]] int dim, [[maybe_unused]] int index) const {
#ifdef KALVEN_BOUNDS_CHECK
    const int e = ext_[static_cast<std::size_t>(dim - 1)];
    if (index < 1 || index > e) one_based_index_fault(dim, index, e);
#endif
  }

  std::vector<T> v_;
  std::array<int, Rank> ext_{};
  bool exists_ = false;
};

template <typename T>
using OneBased1 = OneBased<T, 1>;
template <typename T>
using OneBased2 = OneBased<T, 2>;
template <typename T>
using OneBased3 = OneBased<T, 3>;
template <typename T>
using OneBased4 = OneBased<T, 4>;

}  // namespace core
