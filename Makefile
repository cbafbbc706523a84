# Órdenes de todos los días. Cada una instala lo que falte (paquetes de
# Debian), configura y compila antes de hacer lo suyo.
BUILD_DIR ?= build
JOBS ?= 2
TIPO ?= RelWithDebInfo

.PHONY: all deps configurar compilar run test bench clean

all: compilar

deps:
	scripts/instalar-dependencias.sh

configurar: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(TIPO)

compilar: configurar
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: compilar
	@if [ -x $(BUILD_DIR)/cereza ]; then \
	  $(BUILD_DIR)/cereza; \
	else \
	  echo "Esta versión todavía no trae la ventana de Cereza: solo el modelo y sus pruebas (make test, make bench)."; \
	fi

test: compilar
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: compilar
	$(BUILD_DIR)/bench/bench_modelo

clean:
	rm -rf $(BUILD_DIR)
