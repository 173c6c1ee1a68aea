#pragma once
// A shared random generator, a strict URI reader and the stable merge sort
// every name list is ordered with.

#include <QRandomGenerator>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

class Utilvek_c {
public:
  // One generator for the process, seeded at random on first use.
  static QRandomGenerator& random();

  // None when the text is not a URI or has no scheme.
  static std::optional<QUrl> tryParseFullUri(const QString& text);

  // Stable top-down merge sort: halves split at n/2, the right element is taken
  // only when compare(left, right) > 0. The comparators used with it (the natural
  // compare) are not transitive, so the exact merge order is part of the result:
  // never swap this for std::sort or std::stable_sort.
  template <class List, class Compare>
  static List mergeSort(List list, Compare compare) {
    const qsizetype n = static_cast<qsizetype>(list.size());
    if (n <= 1) return list;
    List tmp = list;
    mergeSortRange(list, tmp, 0, n, compare);
    return list;
  }

private:
  template <class List, class Compare>
  static void mergeSortRange(List& v, List& tmp, qsizetype lo, qsizetype hi, Compare& compare) {
    const qsizetype n = hi - lo;
    if (n <= 1) return;
    if (n == 2) {
      if (compare(v[lo], v[lo + 1]) > 0) std::swap(v[lo], v[lo + 1]);
      return;
    }
    const qsizetype mid = lo + n / 2;
    mergeSortRange(v, tmp, lo, mid, compare);
    mergeSortRange(v, tmp, mid, hi, compare);
    qsizetype i = lo, j = mid, k = lo;
    while (i < mid && j < hi) {
      if (compare(v[i], v[j]) > 0) tmp[k++] = std::move(v[j++]);
      else tmp[k++] = std::move(v[i++]);
    }
    while (i < mid) tmp[k++] = std::move(v[i++]);
    while (j < hi) tmp[k++] = std::move(v[j++]);
    for (qsizetype x = lo; x < hi; ++x) v[x] = std::move(tmp[x]);
  }
};
