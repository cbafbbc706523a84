// Un arreglo que el libro casi nunca cambia después de preparar: propio, o
// prestado de un libro compilado que dura más que el libro (ver
// libro_compilado.h), sin copiarlo. Cambiarlo (Propio) copia antes lo prestado.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace cereza {

template <class T>
class Arreglo {
public:
    const T* data() const { return prestado_ ? vista_.data() : propio_.data(); }
    std::size_t size() const { return prestado_ ? vista_.size() : propio_.size(); }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    const T& back() const { return data()[size() - 1]; }

    void Prestar(std::span<const T> ajeno) {
        propio_ = {};
        vista_ = ajeno;
        prestado_ = true;
    }
    void Tomar(std::vector<T> propio) {
        propio_ = std::move(propio);
        vista_ = {};
        prestado_ = false;
    }
    std::vector<T>& Propio() {
        if (prestado_) {
            propio_.assign(vista_.begin(), vista_.end());
            vista_ = {};
            prestado_ = false;
        }
        return propio_;
    }

private:
    std::vector<T> propio_;
    std::span<const T> vista_;
    bool prestado_ = false;
};

}  // namespace cereza
