// Array<T>: a growable array that the library shares with its host.
//
// Layout (part of the interface; the host compiles the same template): m_data, m_capacity,
// m_growBy, m_count. Every one of the m_capacity slots always holds a constructed element; the
// slots from m_count up hold default elements. An append to a full array grows it by m_growBy
// (10) slots. Storage comes from the global allocation operators, so an array made by the host can
// be grown by the library and freed by the host.
//
// operator[] with a bad index shows "Attempted to access array member out-of-bounds" and yields a
// default element that lies outside the storage (one per element type, reset on every bad access),
// so nothing outside the array is read or written.
#pragma once

#include <new>
#include <utility>

#include "platform/MessageBox.h"

namespace workcal {

template <typename T>
class Array {
public:
    Array() = default;
    Array(const Array& other) { copyFrom(other); }
    ~Array() { release(); }

    Array& operator=(const Array& other) {
        if (this != &other) {
            release();
            copyFrom(other);
        }
        return *this;
    }

    // Appends a copy of `value` (which may be an element of this array).
    void Add(const T& value) {
        if (m_count < m_capacity) {
            m_data[m_count] = value;
        } else {
            int newCapacity = m_capacity + m_growBy;
            T* newData = allocate(newCapacity);
            for (int i = m_capacity; i < newCapacity; ++i) {
                new (&newData[i]) T();
            }
            // Copied before the old slots move: `value` may be one of them.
            newData[m_count] = value;
            for (int i = 0; i < m_capacity; ++i) {
                new (&newData[i]) T(std::move(m_data[i]));
            }
            destroy(m_data, m_capacity);
            m_data = newData;
            m_capacity = newCapacity;
        }
        ++m_count;
    }

    // Raises the capacity by n slots of default elements, keeping the elements.
    void Grow(int n) {
        if (n <= 0) {
            return;
        }
        int newCapacity = m_capacity + n;
        T* newData = allocate(newCapacity);
        for (int i = 0; i < m_capacity; ++i) {
            new (&newData[i]) T(std::move(m_data[i]));
        }
        for (int i = m_capacity; i < newCapacity; ++i) {
            new (&newData[i]) T();
        }
        destroy(m_data, m_capacity);
        m_data = newData;
        m_capacity = newCapacity;
    }

    T& operator[](int index) {
        if (index < 0 || index >= m_count) {
            return outOfBounds();
        }
        return m_data[index];
    }
    const T& operator[](int index) const { return const_cast<Array&>(*this)[index]; }

    // Removes element i, moving the later ones down; a bad index is ignored.
    void RemoveAt(int index) {
        if (index < 0 || index >= m_count) {
            return;
        }
        for (int i = index; i + 1 < m_count; ++i) {
            m_data[i] = std::move(m_data[i + 1]);
        }
        m_data[m_count - 1] = T();
        --m_count;
    }

    // Empties the array; the capacity stays.
    void RemoveAll() {
        while (m_count > 0) {
            RemoveAt(m_count - 1);
        }
    }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }

private:
    static T* allocate(int capacity) {
        return static_cast<T*>(::operator new(sizeof(T) * static_cast<size_t>(capacity)));
    }
    static void destroy(T* data, int capacity) {
        for (int i = 0; i < capacity; ++i) {
            data[i].~T();
        }
        ::operator delete(data);
    }
    static T& outOfBounds() {
        AfxMessageBox(L"Attempted to access array member out-of-bounds", MB_OK);
        static T element;
        element = T();
        return element;
    }
    void release() {
        if (m_data != nullptr) {
            destroy(m_data, m_capacity);
        }
        m_data = nullptr;
        m_capacity = 0;
        m_count = 0;
    }
    void copyFrom(const Array& other) {
        m_growBy = other.m_growBy;
        m_count = other.m_count;
        m_capacity = other.m_capacity;
        m_data = nullptr;
        if (m_capacity > 0) {
            m_data = allocate(m_capacity);
            for (int i = 0; i < m_capacity; ++i) {
                new (&m_data[i]) T(other.m_data[i]);
            }
        }
    }

    T* m_data = nullptr;  // m_capacity constructed slots; null until something was allocated
    int m_capacity = 0;   // slots allocated
    int m_growBy = 10;    // slots added when an append finds the array full
    int m_count = 0;      // elements in use, at the front of the storage
};

}  // namespace workcal
