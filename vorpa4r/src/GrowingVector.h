#ifndef VORPA4R_GROWINGVECTOR_H
#define VORPA4R_GROWINGVECTOR_H

#include <Rcpp.h>

#include <algorithm>

#include "LargeRVector.h"

namespace R {

// An R vector filled element by element: sized once when the number of elements is known
// in advance, otherwise grown geometrically, so that appending costs amortised O(1) and the
// values are written straight into the vector R receives.
template <int RTYPE>
class GrowingVector {
  public:
    typedef typename Rcpp::traits::storage_type<RTYPE>::type Element;

    GrowingVector() = default;
    GrowingVector(const GrowingVector&) = delete;
    GrowingVector& operator=(const GrowingVector&) = delete;

    void reserve(R_xlen_t capacity) {
        if (capacity > m_Capacity) reallocate(capacity);
    }

    // Grows the vector, if it must, before the next push. A new R string is unprotected
    // until it is in the vector, so room is made before the string is.
    void makeRoom() {
        if (m_Size == m_Capacity) reallocate(std::max<R_xlen_t>(1024, 2 * m_Capacity));
    }

    void push(Element value) {
        makeRoom();
        set(m_Size++, value);
    }

    R_xlen_t size() const { return m_Size; }
    Element at(R_xlen_t i) const { return get(i); }
    // Replaces an element pushed before.
    void replace(R_xlen_t i, Element value) { set(i, value); }

    // The vector of exactly the elements pushed; the object is empty afterwards. The vector
    // stays protected as long as this object lives and pushes nothing new; it makes no new
    // empty one, an allocation whose failure would jump out of the read.
    SEXP finish() {
        if (m_Size != m_Capacity) reallocate(m_Size);
        SEXP result = m_Vector;
        m_Size = m_Capacity = 0;
        m_Data = nullptr;
        return result;
    }

  private:
    void reallocate(R_xlen_t capacity) {
        // R's error for memory it cannot find becomes a C++ exception here, so that the read's
        // frames give back what they hold before R jumps.
        Rcpp::Vector<RTYPE> larger(
            Rcpp::unwindProtect([&] { return allocateVector(RTYPE, capacity); }));
        for (R_xlen_t i = 0; i < m_Size; ++i) copy(larger, i);
        m_Vector = larger;
        m_Capacity = capacity;
        m_Data = dataOf(m_Vector);
    }

    static Element* dataOf(Rcpp::Vector<RTYPE>& vector);
    void set(R_xlen_t i, Element value);
    Element get(R_xlen_t i) const;
    void copy(Rcpp::Vector<RTYPE>& to, R_xlen_t i);

    Rcpp::Vector<RTYPE> m_Vector = Rcpp::Vector<RTYPE>();
    R_xlen_t m_Size = 0;
    R_xlen_t m_Capacity = 0;
    Element* m_Data = nullptr;
};

// Numbers are written through the data pointer; strings through SET_STRING_ELT, which
// R's garbage collector requires.
template <int RTYPE>
inline typename GrowingVector<RTYPE>::Element* GrowingVector<RTYPE>::dataOf(
    Rcpp::Vector<RTYPE>& vector) {
    return vector.begin();
}
template <int RTYPE>
inline void GrowingVector<RTYPE>::set(R_xlen_t i, Element value) {
    m_Data[i] = value;
}
template <int RTYPE>
inline typename GrowingVector<RTYPE>::Element GrowingVector<RTYPE>::get(R_xlen_t i) const {
    return m_Data[i];
}
template <int RTYPE>
inline void GrowingVector<RTYPE>::copy(Rcpp::Vector<RTYPE>& to, R_xlen_t i) {
    to.begin()[i] = m_Data[i];
}

template <>
inline SEXP* GrowingVector<STRSXP>::dataOf(Rcpp::Vector<STRSXP>&) {
    return nullptr;
}
template <>
inline void GrowingVector<STRSXP>::set(R_xlen_t i, SEXP value) {
    SET_STRING_ELT(m_Vector, i, value);
}
template <>
inline SEXP GrowingVector<STRSXP>::get(R_xlen_t i) const {
    return STRING_ELT(m_Vector, i);
}
template <>
inline void GrowingVector<STRSXP>::copy(Rcpp::Vector<STRSXP>& to, R_xlen_t i) {
    SET_STRING_ELT(to, i, STRING_ELT(m_Vector, i));
}

}  // namespace R

#endif
