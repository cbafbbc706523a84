// Los avisos de las reglas sin Qt: quien quiere enterarse de un cambio conecta
// una función y al emitir se llaman todas en el momento, en el orden en que se
// conectaron. Un aviso que dispara otro se atiende entero antes de seguir con
// el primero, como en una conexión directa de Qt: la pantalla puede seguir el
// estado de un campo sin que las reglas sepan de ella.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cereza {

// Lo que queda de una conexión: al destruirse (o con Cortar) la función deja
// de llamarse. Da lo mismo cuál se destruye antes, la conexión o la señal.
class Conexion {
public:
    Conexion() = default;
    explicit Conexion(std::function<void()> cortar) : cortar_(std::move(cortar)) {}
    Conexion(Conexion&& otra) noexcept : cortar_(std::exchange(otra.cortar_, nullptr)) {}
    Conexion& operator=(Conexion&& otra) noexcept {
        if (this != &otra) {
            Cortar();
            cortar_ = std::exchange(otra.cortar_, nullptr);
        }
        return *this;
    }
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;
    ~Conexion() { Cortar(); }

    void Cortar() {
        if (auto cortar = std::exchange(cortar_, nullptr)) cortar();
    }

private:
    std::function<void()> cortar_;
};

template <class... Args>
class Senal {
public:
    Senal() = default;
    Senal(const Senal&) = delete;
    Senal& operator=(const Senal&) = delete;

    // La función se llama en cada emisión mientras viva la Conexion devuelta.
    [[nodiscard]] Conexion Conectar(std::function<void(Args...)> funcion) {
        auto enlace = std::make_shared<Enlace>(Enlace{std::move(funcion)});
        enlaces_->push_back(enlace);
        return Conexion([enlaces = std::weak_ptr<Lista>(enlaces_), enlace = std::weak_ptr<Enlace>(enlace)] {
            const auto lista = enlaces.lock();
            const auto e = enlace.lock();
            if (!lista || !e) return;
            e->cortado = true;
            std::erase(*lista, e);
        });
    }

    // Llama a las funciones conectadas al empezar: una que se conecta durante
    // la emisión espera a la próxima; una que se corta ya no se llama.
    void Emitir(Args... args) const {
        const Lista enlaces = *enlaces_;
        for (const auto& e : enlaces)
            if (!e->cortado) e->funcion(args...);
    }

private:
    struct Enlace {
        std::function<void(Args...)> funcion;
        bool cortado = false;
    };
    using Lista = std::vector<std::shared_ptr<Enlace>>;
    std::shared_ptr<Lista> enlaces_ = std::make_shared<Lista>();
};

}  // namespace cereza
