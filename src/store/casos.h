// Guardar y abrir casos: los textos de los campos de la ventana principal van a
// la base y vuelven de ella a los campos (y, por ellos, al modelo).
#pragma once

#include <QString>
#include <optional>

namespace cereza {

class Formulario;

// Lo que guardar y abrir piden a la ventana del caso.
class VentanaCaso {
public:
    virtual ~VentanaCaso() = default;
    // El número del caso (vacío si nunca se guardó) y su nombre.
    virtual QString Numero() const = 0;
    virtual void Definir_Numero(const QString& numero) = 0;
    virtual QString Nombre() const = 0;
    virtual void Definir_Nombre(const QString& nombre) = 0;
    // "Desea sobrescribir el caso": true para Sí.
    virtual bool Preguntar_Sobrescribir() = 0;
    // El nombre de la copia; nullopt si se cancela.
    virtual std::optional<QString> Pedir_Nombre_Copia() = 0;
    virtual void Informar(const QString& texto) = 0;
    virtual void Avisar_Error(const QString& texto) = 0;
    // Avance de la carga (la barra de la lista de casos) y su primera página.
    virtual void Progreso(int porcentaje) = 0;
    virtual void Mostrar_Primera_Pagina() = 0;
};

// El número más alto que admite un caso.
constexpr int kMaxNumeroCaso = 32767;

// Guarda el caso de la ventana. Devuelve true si quedó guardado.
bool Guardar_Caso(Formulario& formulario, VentanaCaso& ventana);

// Llena la ventana con el caso de su número y lo escribe en el modelo. Si el
// caso no se puede leer avisa y devuelve false; la base no cambia.
bool Cargar_Caso(Formulario& formulario, VentanaCaso& ventana);

}  // namespace cereza
