#version 410
